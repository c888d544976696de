/*
 * Checks the window that previews an HTML document: how the HTML is completed, which file name is
 * proposed, how saving and printing report on the status line, and what happens to the temporary
 * file behind the preview. Saving goes through the replaceable Saver function, so the tests need
 * no file dialog. The last test shows two windows at once and follows their files from creation
 * until the windows are destroyed.
 */
#include "ui/uAppDocumentView.h"

#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(AppDocumentViewTest, PreparedHtml)
{
    EXPECT_EQ(TfrmAppDocumentView::PreparedHtml(QStringLiteral("<p>x</p>")),
              QStringLiteral("<html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"><meta "
                             "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body><p>x</p>"
                             "</body></html>"));
    // An existing head is found whatever its letter case or attributes, and the two meta tags go
    // in directly after its opening tag.
    EXPECT_EQ(TfrmAppDocumentView::PreparedHtml(QStringLiteral("<HTML><HEAD lang=\"pl\"><title>t</title></HEAD></HTML>")),
              QStringLiteral("<HTML><HEAD lang=\"pl\"><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"><meta "
                             "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>t</title></HEAD>"
                             "</HTML>"));
    // The marker text anywhere in the document, even in a plain paragraph, counts as already
    // prepared, so nothing is wrapped or added.
    const QString ready = QStringLiteral("<p>X-UA-Compatible</p>");
    EXPECT_EQ(TfrmAppDocumentView::PreparedHtml(ready), ready);
}

TEST(AppDocumentViewTest, ProposedNamesAndSaveThroughTheSaver)
{
    struct TCase {
        QString Given, Proposed;
    };
    // A blank name falls back to the default, spaces around a name are cut, an .HTML ending is
    // accepted in any case, and another extension is kept with .html added after it.
    const TCase cases[] = {{QStringLiteral("  "), QStringLiteral("podglad.html")},
                           {QStringLiteral(" CIT-8.HTML "), QStringLiteral("CIT-8.HTML")},
                           {QStringLiteral("jpk.xml"), QStringLiteral("jpk.xml.html")}};
    for (const TCase& c : cases) {
        TfrmAppDocumentView view(nullptr, QStringLiteral("Podgląd"), QString(), QStringLiteral("<p>x</p>"), c.Given);
        EXPECT_EQ(view.ProposedFileName(), c.Proposed);
    }
    TfrmAppDocumentView view(nullptr, QStringLiteral("Podgląd"), QString(), QStringLiteral("<p>x</p>"), QString());
    QString savedName, savedHtml;
    // Returning false plays the cancelled save, yet the arguments are still recorded. The second
    // saver ignores its own, so the name and HTML checked at the end come from this call.
    view.Saver = [&](const QString& AName, const QString& AHtml) {
        savedName = AName;
        savedHtml = AHtml;
        return false;
    };
    const QString before = view.StatusText();
    EXPECT_FALSE(view.SaveHtml());
    EXPECT_EQ(view.StatusText(), before) << "a cancelled save changes nothing";
    view.Saver = [](const QString&, const QString&) { return true; };
    EXPECT_TRUE(view.SaveHtml());
    EXPECT_EQ(savedName, QStringLiteral("podglad.html"));
    EXPECT_EQ(savedHtml, TfrmAppDocumentView::PreparedHtml(QStringLiteral("<p>x</p>")));
    EXPECT_EQ(view.StatusText(), QStringLiteral("Zapisano podglad.html."));
}

TEST(AppDocumentViewTest, PrivateTemporaryFilesRemoteLoadsRefusedAndPrintBeforeLoading)
{
    TfrmAppDocumentView early(nullptr, QStringLiteral("A"), QString(), QStringLiteral("<p>a</p>"), QString());
    // The window was never shown, so its page is not loaded, and printing must answer with a
    // status error.
    early.Print();
    EXPECT_EQ(early.StatusText(), QStringLiteral("Strona jeszcze się wczytuje - spróbuj za chwilę."));
    EXPECT_TRUE(early.StatusIsError());

    const QString html = QStringLiteral("<p>Zażółć <img src=\"http://127.0.0.1:9/x.png\"></p>");
    QString first, second;
    {
        // Both windows live in this block so that their destructors have run before the checks
        // that the files are gone.
        TfrmAppDocumentView a(nullptr, QStringLiteral("A"), QStringLiteral("Jeden"), html, QString());
        TfrmAppDocumentView b(nullptr, QStringLiteral("B"), QStringLiteral("Dwa"), QStringLiteral("<p>b</p>"), QString());
        a.show();
        b.show();
        QApplication::processEvents();
        first = a.TempFileName();
        second = b.TempFileName();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_NE(first, second);
        EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("QEV-podglad-")));
        // Neither the group nor other users may read the file, since a previewed document can hold
        // private data.
        EXPECT_EQ(QFile(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file starts with the UTF-8 byte order mark EF BB BF, followed by the prepared HTML
        // and not the text as given.
        EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + TfrmAppDocumentView::PreparedHtml(html).toUtf8());
        EXPECT_TRUE(a.Browser()->toPlainText().contains(QStringLiteral("Zażółć")));
        // An invalid QVariant means that the browser supplied no image for the remote address.
        EXPECT_FALSE(a.Browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1:9/x.png")))
                         .isValid());
        EXPECT_TRUE(TAppDocumentBrowser::IsRemoteUrl(QUrl(QStringLiteral("https://example.invalid/a.css"))));
        EXPECT_FALSE(TAppDocumentBrowser::IsRemoteUrl(QUrl::fromLocalFile(first)));
        a.resize(800, 600);
        a.grab().save(TestArtifactsDir() + QStringLiteral("/ui-document-view.png"));
    }
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}
