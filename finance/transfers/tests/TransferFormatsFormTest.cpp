/*
 * Drives the list of transfer file formats and the editor of a single format by calling their
 * methods and reading back status texts, buttons and memos, with no clicks or dialogs. The
 * fixture's Book supplies the service the windows work on and the repository through which the
 * tests prepare and verify data. Windows are initialized with a pointer to that service, so the
 * book has to outlive them. The two registrations at the end build one sample of each window for
 * the window catalogue.
 */
#include "finance/transfers/tests/TransferWindowsSupport.h"

#include "finance/transfers/uTransferFormatForm.h"
#include "finance/transfers/uTransferFormatsForm.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TransferFormatsFormTest : public ::testing::Test {
protected:
    TTransferWindowBook Book;
    // Stores a minimal valid format and returns it as saved, so the caller can use its Id to
    // select it.
    TTransferFileFormat UserFormat(const QString& AName)
    {
        TTransferFileFormat f = NewTransferFileFormat();
        f.Name = AName;
        f.LineTemplate = QStringLiteral("{KWOTA}");
        Book.Repo.SaveFormat(f);
        return f;
    }
    // GetFormats(false) also returns inactive formats, so the search does not depend on the active
    // flag.
    TTransferFileFormat BuiltIn()
    {
        for (const TTransferFileFormat& f : Book.Repo.GetFormats(false))
            if (f.BuiltIn)
                return f;
        ADD_FAILURE() << "no built-in format";
        return {};
    }
    // AIds are the transfers to preview; left empty, the editor shows sample data. The returned
    // window belongs to the test and is destroyed before the fixture's Book.
    std::unique_ptr<TfrmTransferFormat> Editor(const TTransferFileFormat& AFormat, bool AReadOnly = false, const TTransferIds& AIds = {})
    {
        auto form = std::make_unique<TfrmTransferFormat>();
        form->Initialize(&Book.Service, AFormat, AReadOnly, Book.Company, AIds);
        form->show();
        return form;
    }
};

TEST_F(TransferFormatsFormTest, ACopyTakesTheFirstFreeCopyNameWhateverTheCase)
{
    const TTransferFileFormat x = UserFormat(QStringLiteral("X"));
    UserFormat(QStringLiteral("X (kopia)"));
    // Differs from the name the list would propose in case alone, yet must count as taken:
    // "(kopia)" and "(kopia 2)" are used, so 3 is the first free number.
    UserFormat(QStringLiteral("x (KOPIA 2)"));
    TfrmTransferFormats list;
    list.Initialize(&Book.Service, Book.Company, {}, true);
    EXPECT_EQ(list.CopyName(QStringLiteral("X")), QStringLiteral("X (kopia 3)"));
    EXPECT_EQ(list.CopyName(QStringLiteral("Y")), QStringLiteral("Y (kopia)"));
    ASSERT_TRUE(list.SelectFormat(x.Id));
    TTransferFileFormat proposed;
    // Stands in for the editor dialog. Saving gives AFormat its Id, and returning true tells the
    // list that the user accepted; the list can then focus the new row.
    list.EditFormat = [&](TTransferFileFormat& AFormat, bool AReadOnly) {
        EXPECT_FALSE(AReadOnly);
        Book.Repo.SaveFormat(AFormat);
        proposed = AFormat;
        return true;
    };
    EXPECT_TRUE(list.CopySelected());
    EXPECT_EQ(proposed.Name, QStringLiteral("X (kopia 3)"));
    EXPECT_FALSE(proposed.BuiltIn);
    EXPECT_EQ(list.StatusText(), QStringLiteral("Utworzono format X (kopia 3) (kopia formatu X)."));
    TTransferFileFormat focused;
    ASSERT_TRUE(list.SelectedFormat(focused));
    EXPECT_EQ(focused.Id, proposed.Id) << "the copy is focused";
}

TEST_F(TransferFormatsFormTest, ABuiltInFormatIsOnlyViewedAndNeverDeleted)
{
    const TTransferFileFormat builtIn = BuiltIn();
    TfrmTransferFormats list;
    list.Initialize(&Book.Service, Book.Company, {}, true);
    ASSERT_TRUE(list.SelectFormat(builtIn.Id));
    // The ampersand marks the shortcut key in a button text and is removed before comparing.
    EXPECT_EQ(list.EditButton()->text().remove(u'&'), QStringLiteral("Podgląd"));
    EXPECT_FALSE(list.DeleteButton()->isEnabled());
    EXPECT_TRUE(list.CopyButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method refuses by itself.
    EXPECT_FALSE(list.DeleteSelected());
    EXPECT_EQ(list.StatusText(), QStringLiteral("Formatu wbudowanego nie można usunąć."));
    EXPECT_TRUE(list.StatusIsError());

    // Read-only is not asked for here; the editor derives it from the BuiltIn flag of the format.
    auto editor = Editor(builtIn);
    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Format wbudowany nie podlega zmianom - możesz go skopiować na liście formatów."));
    EXPECT_FALSE(editor->SaveButton()->isEnabled());
    EXPECT_FALSE(editor->InsertButton()->isEnabled());
    EXPECT_TRUE(editor->LineMemo()->isReadOnly());
    // Checking and previewing change nothing, so they stay available in a read-only window.
    EXPECT_TRUE(editor->Check());
    EXPECT_TRUE(editor->Preview());

    TfrmTransferFormats viewer;
    // The last argument says whether the user may make changes; with false the list can only show
    // formats.
    viewer.Initialize(&Book.Service, Book.Company, {}, false);
    EXPECT_EQ(viewer.StatusText(), QStringLiteral("Brak uprawnień do zmian - tylko podgląd formatów."));
    EXPECT_FALSE(viewer.AddFormatButton()->isEnabled());
    EXPECT_FALSE(viewer.CopyButton()->isEnabled());
    EXPECT_EQ(viewer.EditButton()->text().remove(u'&'), QStringLiteral("Podgląd"));
}

TEST_F(TransferFormatsFormTest, ATransferMnemonicGoesOnlyIntoTheLineTemplate)
{
    auto editor = Editor(NewTransferFileFormat());
    editor->SetActiveTemplate(editor->HeaderMemo());
    EXPECT_FALSE(editor->InsertMnemonic(QStringLiteral("KWOTA")));
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Mnemonik {KWOTA} dotyczy przelewu - można go użyć tylko w szablonie pozycji."));
    // A refused mnemonic must leave the template untouched.
    EXPECT_TRUE(editor->HeaderMemo()->toPlainText().isEmpty());
    // Typed in lower case, it is inserted in the catalogue's spelling and with braces.
    EXPECT_TRUE(editor->InsertMnemonic(QStringLiteral("data_pliku")));
    EXPECT_EQ(editor->HeaderMemo()->toPlainText(), QStringLiteral("{DATA_PLIKU}"));
    editor->SetActiveTemplate(editor->LineMemo());
    EXPECT_TRUE(editor->InsertMnemonic(QStringLiteral("KWOTA")));
    EXPECT_EQ(editor->LineMemo()->toPlainText(), QStringLiteral("{KWOTA}"));
    EXPECT_FALSE(editor->InsertMnemonic(QStringLiteral("NIEMA")));
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Nieznany mnemonik NIEMA."));
}

TEST_F(TransferFormatsFormTest, TheCheckPutsTheCaretBeforeTheFaultyCharacter)
{
    TTransferFileFormat f = NewTransferFileFormat();
    f.Name = QStringLiteral("Bank");
    f.HeaderTemplate = QStringLiteral("abc{DATA_PLIKU");
    f.LineTemplate = QStringLiteral("{KWOTA}");
    auto editor = Editor(f);
    // Starting in the line template makes it visible that the check moves the focus to the faulty
    // header.
    editor->SetActiveTemplate(editor->LineMemo());
    EXPECT_FALSE(editor->Check());
    EXPECT_TRUE(editor->StatusText().startsWith(QStringLiteral("Nagłówek - Znak 4: "))) << editor->StatusText().toStdString();
    EXPECT_EQ(editor->ActiveTemplate(), editor->HeaderMemo());
    // The message counts characters from 1 and the caret from 0: the brace is character 4, and
    // caret 3 stands between "c" and the brace.
    EXPECT_EQ(editor->HeaderMemo()->textCursor().position(), 3);
    EXPECT_FALSE(editor->HeaderMemo()->textCursor().hasSelection());
    // The same template error also stops the preview, which stays empty, and the saving.
    EXPECT_FALSE(editor->Preview());
    EXPECT_TRUE(editor->PreviewMemo()->toPlainText().isEmpty());
    EXPECT_FALSE(editor->Save());
}

TEST_F(TransferFormatsFormTest, ThePreviewTellsWhetherItShowsSampleDataOrTheChosenTransfers)
{
    TTransferFileFormat f = NewTransferFileFormat();
    f.Name = QStringLiteral("Prosty");
    f.LineTemplate = QStringLiteral("{KWOTA}\r\n\r\n");
    auto sample = Editor(f);
    EXPECT_EQ(sample->PreviewButton()->text().remove(u'&'), QStringLiteral("Podgląd"));
    EXPECT_TRUE(sample->Preview());
    EXPECT_TRUE(sample->StatusText().endsWith(QStringLiteral(", dane przykładowe."))) << sample->StatusText().toStdString();
    EXPECT_FALSE(sample->PreviewMemo()->toPlainText().isEmpty());
    EXPECT_EQ(sample->GetFormat().LineTemplate, QStringLiteral("{KWOTA}")) << "trailing empty lines are dropped";
    EXPECT_TRUE(sample->Save()) << sample->StatusText().toStdString();
    TTransferFileFormat stored;
    // The editor's own format carries the new Id after Save, which is how the stored row is found.
    ASSERT_TRUE(Book.Repo.FindFormat(sample->FileFormat().Id, stored));
    EXPECT_EQ(stored.LineTemplate, QStringLiteral("{KWOTA}"));

    const TTransferIds ids = {Book.Stored("10").Id, Book.Stored("20").Id, Book.Stored("30").Id};
    auto chosen = Editor(stored, false, ids);
    EXPECT_EQ(chosen->PreviewButton()->text().remove(u'&'), QStringLiteral("Podgląd (3)"));
    EXPECT_TRUE(chosen->Preview());
    EXPECT_TRUE(chosen->StatusText().endsWith(QStringLiteral(", przelewów 3."))) << chosen->StatusText().toStdString();
    // Three transfers give three lines, and the break after the last one leaves an empty fourth
    // element.
    EXPECT_EQ(chosen->PreviewMemo()->toPlainText().split(u'\n').size(), 4) << chosen->PreviewMemo()->toPlainText().toStdString();
    EXPECT_NE(chosen->PreviewMemo()->toPlainText(), sample->PreviewMemo()->toPlainText());
}

TEST_F(TransferFormatsFormTest, TheStoresRefusalsKeepTheWindowsAsTheyWere)
{
    UserFormat(QStringLiteral("Istniejący"));
    TTransferFileFormat f = NewTransferFileFormat();
    // Same name as the stored format except for the capital, which is enough for the store to
    // refuse it.
    f.Name = QStringLiteral("istniejący");
    f.LineTemplate = QStringLiteral("{KWOTA}");
    auto editor = Editor(f);
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(editor->StatusText().startsWith(QStringLiteral("Nie zapisano formatu: "))) << editor->StatusText().toStdString();

    // The new session user may only view transfers, while the list below is still told that it may
    // edit. The refusal therefore has to come from beneath the window, which must report it and
    // keep its rows.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), QStringList{QStringLiteral("TRANSFERS:podglad")}));
    const TTransferFileFormat victim = Book.Repo.GetFormats(false).back();
    TfrmTransferFormats list;
    list.Initialize(&Book.Service, Book.Company, {}, true);
    // Answers the question before deletion with yes, so no dialog waits for a user.
    list.Confirm = [](const QString&) { return true; };
    ASSERT_TRUE(list.SelectFormat(victim.Id));
    const size_t before = list.Formats().size();
    EXPECT_FALSE(list.DeleteSelected());
    EXPECT_TRUE(list.StatusIsError());
    EXPECT_EQ(list.Formats().size(), before);
}

} // namespace

// The book is handed over together with the form because the form points into it; held by the
// lambda alone, it would be gone on return.
ARDENO_APP_WINDOW(TransferFormats, [] {
    auto book = std::make_shared<TTransferWindowBook>();
    auto form = std::make_unique<TfrmTransferFormats>();
    form->Initialize(&book->Service, book->Company, {}, true);
    return AppWindowSample(std::move(form), book);
});
ARDENO_APP_WINDOW(TransferFormat, [] {
    auto book = std::make_shared<TTransferWindowBook>();
    auto form = std::make_unique<TfrmTransferFormat>();
    // Takes the first stored format, so the book must contain at least one.
    form->Initialize(&book->Service, book->Repo.GetFormats(false).front(), false, book->Company, {});
    return AppWindowSample(std::move(form), book);
});
