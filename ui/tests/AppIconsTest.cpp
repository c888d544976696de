/*
 * Checks the built-in SVG icons both as markup and as pixels. Each icon is parsed to confirm its
 * structure and colour classes, then drawn off screen to confirm that something shows. Chosen
 * pixels of a few icons are compared with exact colours. A contact sheet of all icons is saved for
 * viewing and is not compared with anything.
 */
#include "ui/uAppIcons.h"
#include "platform/testing/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QImage RenderAppIconForTest(TAppIcon AIcon, int ASize)
{
    // Starts fully transparent, so a pixel's alpha tells whether the icon painted there.
    QImage image(ASize, ASize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    CreateAppIconImage(AIcon)->render(&p, QRectF(0, 0, ASize, ASize));
    return image;
}

} // namespace

TEST(AppIconsTest, EveryIconIsWellFormedUsesOnlyPathsAndTheFiveClassesAndRenders)
{
    const QSet<QString> classes{QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Red"),
                                QStringLiteral("Green"), QStringLiteral("Yellow")};
    // Each icon gets a column 36 pixels wide: the 16 pixel rendering at y 2, the 32 pixel one at y
    // 20 and the QIcon at y 102, ending at 136 of 156.
    QImage sheet(AppIconCount * 36, 3 * 52, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    for (int i = 0; i < AppIconCount; ++i) {
        const auto icon = static_cast<TAppIcon>(i);
        const QString body = AppIconBody(icon);
        EXPECT_FALSE(body.contains(QStringLiteral("<svg"))) << i;
        EXPECT_FALSE(body.contains(QStringLiteral("</svg>"))) << i;
        EXPECT_GE(body.size(), 41) << i;
        QXmlStreamReader xml(AppIconSvg(icon));
        int paths = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            // The svg root and the style element are the wrapper around the body; any other
            // element has to be a path.
            if (!xml.isStartElement() || xml.name() == QLatin1String("svg") || xml.name() == QLatin1String("style"))
                continue;
            EXPECT_EQ(xml.name().toString(), QStringLiteral("path")) << i;
            // The whole attribute must equal one class name, so a missing class or a list of two
            // fails.
            EXPECT_TRUE(classes.contains(xml.attributes().value(QLatin1String("class")).toString())) << i;
            ++paths;
        }
        // The reader's atEnd is also true after a parse error, so only this check tells broken
        // markup from a finished document.
        EXPECT_FALSE(xml.hasError()) << i << " " << xml.errorString().toStdString();
        EXPECT_GT(paths, 0) << i;

        const QImage image = RenderAppIconForTest(icon, 32);
        int painted = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(painted, 40) << "icon " << i << " renders almost nothing";
        // Created anew for each icon, so no painter is still active on the sheet when it is saved.
        QPainter p(&sheet);
        p.drawImage(i * 36 + 2, 2, RenderAppIconForTest(icon, 16));
        p.drawImage(i * 36 + 2, 20, image);
        AppIcon(icon).paint(&p, QRect(i * 36, 52 + 50, 34, 34));
    }
    sheet.save(TestArtifactsDir() + QStringLiteral("/app-icons.png"));
}

TEST(AppIconsTest, ColourClassesApplyAndIconsStaySharpAtAnySize)
{
    // The plus of aiAdd is solid green at its centre, at 16 and at 48 pixels.
    for (int size : {16, 48}) {
        const QImage image = RenderAppIconForTest(TAppIcon::aiAdd, size);
        // QColor built from a pixel value ignores its alpha, so transparency is checked separately
        // with qAlpha.
        EXPECT_EQ(QColor(image.pixel(size / 2, size / 2)), QColor(QStringLiteral("#039C23"))) << size;
        // A clean edge: the corner stays empty.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << size;
    }
    const QImage warning = RenderAppIconForTest(TAppIcon::aiWarning, 32);
    // Two colours inside one icon show that classes apply to single paths and not to the whole
    // drawing.
    EXPECT_EQ(QColor(warning.pixel(16, 14)), QColor(QStringLiteral("#727272")));
    EXPECT_EQ(QColor(warning.pixel(16, 27)), QColor(QStringLiteral("#FFB115")));
    const QImage error = RenderAppIconForTest(TAppIcon::aiError, 32);
    EXPECT_EQ(QColor(error.pixel(16, 4)), QColor(QStringLiteral("#D11C1C")));
    EXPECT_EQ(qAlpha(error.pixel(16, 16)), 0); // the cross is cut out of the disc

    QToolButton button;
    LoadAppIcon(&button, TAppIcon::aiSave, 16);
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
    EXPECT_FALSE(button.icon().pixmap(48, 48).isNull());
    // Icon values run from 0 to AppIconCount - 1, so this is the first invalid one, and it must
    // throw instead of returning a body.
    EXPECT_THROW(AppIconBody(static_cast<TAppIcon>(AppIconCount)), EAppIconError);
}
