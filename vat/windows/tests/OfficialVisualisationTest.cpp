// The official preview of a file and of its UPO: what is refused before converting, the dialog of a failed
// conversion, the waiting cursor on every path, and what the document view is given.

#include "efiling/uXmlVisualization.h"
#include "ui/uAppDialogs.h"
#include "vat/windows/uOfficialVisualisation.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

namespace {

// Holds the arguments of one call to the document opener. The fixture fills it by position, so the
// fields must stay in the order title, subtitle, HTML, file name; since all four are strings, a
// swap would still compile.
struct TOpened {
    QString Title, Subtitle, Html, FileName;
};

class OfficialVisualisationTest : public ::testing::Test {
protected:
    // Both hooks only record what they are given, so a test can count the calls and read the texts
    // afterwards. The dialog hook answers mrOk at once, so no user is needed to close anything.
    void SetUp() override
    {
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs.push_back(AOptions);
            return static_cast<int>(mrOk);
        });
        SetOfficialDocumentOpener([this](const QString& ATitle, const QString& ASubtitle, const QString& AHtml, const QString& AFileName) {
            Opened.push_back({ATitle, ASubtitle, AHtml, AFileName});
        });
    }
    // The hooks hold the fixture's this pointer and are set through free functions, so they would
    // outlive the test. They have to go before the fixture is destroyed, or a later dialog would
    // write into a dead object.
    void TearDown() override
    {
        SetAppDialogHandler(nullptr);
        SetOfficialDocumentOpener(nullptr);
        SetOfficialXmlConverter(nullptr);
        SetOfficialUpoConverter(nullptr);
        // Override cursors form a stack, so one restore may not be enough. A test that stops at a
        // failed ASSERT never reaches its own restore, and its cursor would leak into the next
        // test.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Gives the shape on top of the override stack. BitmapCursor can stand for an empty stack
    // because no test here sets that shape.
    static Qt::CursorShape CurrentCursor()
    {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::BitmapCursor; // none
    }
    std::vector<TAppDialogOptions> Dialogs;
    std::vector<TOpened> Opened;
};

} // namespace

TEST_F(OfficialVisualisationTest, EmptyContentIsRefusedBeforeConverting)
{
    // One counter serves both converters, so a single check for zero covers the file and its UPO.
    int conversions = 0;
    SetOfficialXmlConverter([&](const QString&) { ++conversions; return QString(); });
    SetOfficialUpoConverter([&](const QString&, const QString&) { ++conversions; return QString(); });
    // Content made up only of spaces, tabs or line ends counts as empty, so a plain isEmpty() test
    // in the code under test would not do.
    EXPECT_FALSE(ShowOfficialVisualisation(QStringLiteral("JPK_V7M_2026-03_1.xml"), QStringLiteral(" \r\n"), QStringLiteral("x.xml")));
    EXPECT_FALSE(ShowUpoVisualisation(QStringLiteral("UPO - x.xml"), QStringLiteral("\t"), QStringLiteral("x.xml")));
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(Opened.empty());
    // ASSERT rather than EXPECT, since the lines below index into the list and would read past its
    // end if a dialog were missing.
    ASSERT_EQ(Dialogs.size(), 2u);
    EXPECT_EQ(Dialogs[0].Kind, TAppDialogKind::dkError);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Brak treści dokumentu do podglądu."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("JPK_V7M_2026-03_1.xml"));
    EXPECT_EQ(Dialogs[0].Details, QString());
    EXPECT_EQ(Dialogs[1].Message, QStringLiteral("Wybrany dokument nie ma UPO - sprawdź jego stan."));
    EXPECT_EQ(Dialogs[1].Title, QStringLiteral("UPO - x.xml"));
}

// Takes a conversion through its two ways of failing: the visualisation's own exception becomes a
// dialog and a false result, while any other exception leaves the call. In both cases the
// hourglass must be popped again.
TEST_F(OfficialVisualisationTest, ConversionRunsUnderTheHourglassAndRestoresTheCursorOnEveryPath)
{
    QApplication::setOverrideCursor(Qt::CrossCursor); // what the user saw before
    // Starts at a shape other than the hourglass, so the check below also fails if the converter
    // is never called.
    Qt::CursorShape during = Qt::BitmapCursor;
    SetOfficialXmlConverter([&](const QString&) -> QString {
        // The cursor has to be read inside the converter, because it is already restored by the
        // time the call returns.
        during = CurrentCursor();
        throw EXmlVisualizationError(QStringLiteral("Dokument nie ma urzędowego formularza."));
    });
    EXPECT_FALSE(ShowOfficialVisualisation(QStringLiteral("plik.xml"), QStringLiteral("<a/>"), QStringLiteral("plik.xml")));
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(CurrentCursor(), Qt::CrossCursor);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Dokument nie ma urzędowego formularza."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("plik.xml"));

    // Another error goes on to the caller, the cursor restored all the same.
    SetOfficialXmlConverter([](const QString&) -> QString { throw Exception(QStringLiteral("brak pamięci")); });
    EXPECT_THROW(ShowOfficialVisualisation(QStringLiteral("plik.xml"), QStringLiteral("<a/>"), QStringLiteral("plik.xml")), Exception);
    EXPECT_EQ(CurrentCursor(), Qt::CrossCursor);
    // The one dialog counted here is left from the first half of the test.
    EXPECT_EQ(Dialogs.size(), 1u) << "no dialog for an error that is not the visualisation's";
    EXPECT_TRUE(Opened.empty());
    // Pops the test's own cross cursor. The stack must then be empty, which shows that neither
    // failed call left an hourglass beneath or above it.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OfficialVisualisationTest, TheViewGetsTitleSubtitleHtmlAndTheProposedName)
{
    QString converted;
    SetOfficialXmlConverter([&](const QString& AXml) {
        converted = AXml;
        return QStringLiteral("<p>JPK</p>");
    });
    QString upoDocument;
    // The second argument is the document name, and it must arrive as the caller passed it, with
    // its extension.
    SetOfficialUpoConverter([&](const QString&, const QString& ADocumentName) {
        upoDocument = ADocumentName;
        return QStringLiteral("<p>UPO</p>");
    });
    EXPECT_TRUE(ShowOfficialVisualisation(QStringLiteral("x.xml"), QStringLiteral(" <JPK/>\r\n"), QStringLiteral("x.xml")));
    EXPECT_EQ(converted, QStringLiteral(" <JPK/>\r\n")) << "converted untrimmed";
    EXPECT_TRUE(ShowUpoVisualisation(QStringLiteral("UPO - x.xml"), QStringLiteral("<Potwierdzenie/>"), QStringLiteral("x.xml")));
    EXPECT_EQ(upoDocument, QStringLiteral("x.xml"));
    EXPECT_EQ(CurrentCursor(), Qt::BitmapCursor);
    ASSERT_EQ(Opened.size(), 2u);
    EXPECT_EQ(Opened[0].Title, QStringLiteral("x.xml"));
    EXPECT_EQ(Opened[0].Subtitle, QStringLiteral("Wizualizacja urzędowa (arkusz Ministerstwa Finansów)"));
    EXPECT_EQ(Opened[0].Html, QStringLiteral("<p>JPK</p>"));
    // The proposed name loses the extension, and a receipt also gets a prefix: x.xml gives x here
    // and UPO_x below.
    EXPECT_EQ(Opened[0].FileName, QStringLiteral("x"));
    EXPECT_EQ(Opened[1].Title, QStringLiteral("UPO - x.xml"));
    EXPECT_EQ(Opened[1].Subtitle, QStringLiteral("Urzędowe Poświadczenie Odbioru"));
    EXPECT_EQ(Opened[1].FileName, QStringLiteral("UPO_x"));
    EXPECT_TRUE(Dialogs.empty());

    // A receipt that cannot be read: the visualiser's message, captioned with the title.
    SetOfficialUpoConverter(nullptr);
    // With the stub removed, text that is not XML has to fail by itself. Only a non-empty message
    // is required, so its wording may change without breaking the test.
    EXPECT_FALSE(ShowUpoVisualisation(QStringLiteral("UPO - x.xml"), QStringLiteral("to nie XML"), QStringLiteral("x.xml")));
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("UPO - x.xml"));
    EXPECT_FALSE(Dialogs[0].Message.isEmpty());
}
