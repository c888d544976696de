/*
 * Turns a TAppIcon value into an SVG document and from there into the form a caller needs: text, a
 * QIcon, a pixmap, a button's picture or a renderer. The routes meet in AppIconSvg, which sets the
 * body picked by AppIconBody between the shared head and the closing tag. A QIcon made here draws
 * through TAppIconEngine, which holds just the enum value and builds the document anew for every
 * drawing. The functions keep no state between calls and may be called in any order, but the
 * pixmap route needs a running GUI application, as QPixmap does.
 */
#include "ui/uAppIcons.h"

#include <QAbstractButton>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The number of the enum value is the index here, so the entries must stand in the order of
// TAppIcon; the names beside them are comments that no compiler compares. A surplus entry fails to
// compile, while too few leave null pointers at the end. AppIconCount is worked out from the last
// enumerator, so an icon appended after it must take its place in that formula. Full circles are
// arcs that end 0.01 beside their start, because SVG draws nothing for an arc whose two ends
// coincide.
const char* const AppIconBodies[AppIconCount] = {
    // aiDatabase
    R"(<path class="Black" d="M4,9v15.5C4,27,9.4,29,16,29s12-2,12-4.5V9c0,2.5-5.4,4.5-12,4.5S4,11.5,4,9z"/><path class="Blue" d="M16,3C9.4,3,4,5,4,7.5S9.4,12,16,12s12-2,12-4.5S22.6,3,16,3z"/>)",
    // aiAdd
    R"(<path class="Green" d="M28,14H18V4h-4v10H4v4h10v10h4V18h10V14z"/>)",
    // aiDelete
    R"(<path class="Black" d="M8,10h16l-1.5,19h-13L8,10z"/><path class="Red" d="M6,6h7V4h6v2h7v3H6V6z"/>)",
    // aiDefault
    R"(<path class="Yellow" d="M16,3l3.9,8.3L29,12.5l-6.6,6.3L24,28l-8-4.5L8,28l1.6-9.2L3,12.5l9.1-1.2L16,3z"/>)",
    // aiTestConnection
    R"(<path class="Black" d="M4,22h6v4H4V22z M22,6h6v4h-6V6z"/><path class="Yellow" d="M18,2L6,18h8l-2,12l14-17h-9L18,2z"/>)",
    // aiSave
    R"(<path class="Blue" d="M4,4h20l4,4v20H4V4z M9,6v7h13V6H9z M8,18v8h16v-8H8z"/>)",
    // aiCancel
    R"(<path class="Red" d="M25.9,9L23,6.1l-7,7l-7-7L6.1,9l7,7l-7,7L9,25.9l7-7l7,7l2.9-2.9l-7-7L25.9,9z"/>)",
    // aiFolder
    R"(<path class="Yellow" d="M2,8v18h28V10H15l-3-4H4L2,8z"/>)",
    // aiSearch
    R"(<path class="Black" d="M13,3a10,10 0 1,0 0.01,0z M13,6a7,7 0 1,1 -0.01,0z"/><path class="Black" d="M19.5,21.6l2.1-2.1l7.4,7.4l-2.1,2.1L19.5,21.6z"/>)",
    // aiVerify
    R"(<path class="Blue" d="M16,2L4,6v8c0,7.5,5.1,14.1,12,16c6.9-1.9,12-8.5,12-16V6L16,2z"/><path class="Green" d="M14,21l-5-5l2-2l3,3l7-7l2,2L14,21z"/>)",
    // aiDownload
    R"(<path class="Blue" d="M14,3h4v12h5l-7,8l-7-8h5V3z"/><path class="Black" d="M4,22h4v4h16v-4h4v7H4V22z"/>)",
    // aiContractor
    R"(<path class="Black" d="M6,4h14v24H6V4z M9,7v3h3V7H9z M14,7v3h3V7H14z M9,13v3h3v-3H9z M14,13v3h3v-3H14z M9,19v3h3v-3H9z M14,19v3h3v-3H14z"/><path class="Blue" d="M22,12h6v16h-6V12z"/>)",
    // aiServer
    R"(<path class="Black" d="M6,3h20v8H6V3z M6,13h20v8H6V13z M6,23h20v6H6V23z"/><path class="Green" d="M21,6h3v2h-3V6z M21,16h3v2h-3V16z"/>)",
    // aiUser
    R"(<path class="Blue" d="M16,3a6,6 0 1,0 0.01,0z M5,28c0-6,4.9-10,11-10s11,4,11,10H5z"/>)",
    // aiUsers
    R"(<path class="Black" d="M22,5a5,5 0 1,0 0.01,0z M16,27c0-4.5,2.5-8,7-8.5c4.6,0.3,8,3.8,8,8.5H16z"/><path class="Blue" d="M11,7a5,5 0 1,0 0.01,0z M1,28c0-5,4-9,10-9s10,4,10,9H1z"/>)",
    // aiPassword
    R"(<path class="Yellow" d="M10,8A7,7 0 1,0 16.7,17H20v3h3v-3h2v4h3v-8H16.7A7,7 0 0,0 10,8z M8,13a2,2 0 1,1 0,4a2,2 0 1,1 0,-4z"/>)",
    // aiLogin
    R"(<path class="Black" d="M14,3h14v26H14v-4h10V7H14V3z"/><path class="Green" d="M3,14h10V9l8,7l-8,7v-5H3V14z"/>)",
    // aiLogout
    R"(<path class="Black" d="M4,3h14v4H8v18h10v4H4V3z"/><path class="Red" d="M12,14h10V9l8,7l-8,7v-5H12V14z"/>)",
    // aiInfo
    R"(<path class="Blue" d="M16,2a14,14 0 1,0 0.01,0z M14,13h4v11h-4V13z M16,7a2,2 0 1,1 -0.01,0z"/>)",
    // aiExit
    R"(<path class="Black" d="M6,3h16v8h-3V6H9v20h10v-5h3v8H6V3z"/><path class="Red" d="M16,14h8v-4l6,6l-6,6v-4h-8V14z"/>)",
    // aiOk
    R"(<path class="Green" d="M12,26L3,17l2.8-2.8l6.2,6.2L26.2,6.2L29,9L12,26z"/>)",
    // aiNo
    R"(<path class="Red" d="M16,2a14,14 0 1,0 0.01,0z M16,5a11,11 0 1,1 -0.01,0z"/><path class="Red" d="M7.5,9.6l2.1-2.1l14.9,14.9l-2.1,2.1L7.5,9.6z"/>)",
    // aiQuestion
    R"(<path class="Blue" d="M16,2a14,14 0 1,0 0.01,0z M14.5,22h3v3h-3V22z M16,7c3.3,0,6,2.2,6,5c0,3.5-4.5,4-4.5,7h-3c0-4.5,4.5-4.5,4.5-7c0-1.2-1.3-2-3-2s-3,0.8-3,2.5h-3C10,9.2,12.7,7,16,7z"/>)",
    // aiWarning
    R"(<path class="Yellow" d="M16,2L1,29h30L16,2z"/><path class="Black" d="M14.5,11h3v9h-3V11z M14.5,22h3v3h-3V22z"/>)",
    // aiError
    R"(<path class="Red" d="M16,2a14,14 0 1,0 0.01,0z M21.7,8.2l2.1,2.1L18.1,16l5.7,5.7l-2.1,2.1L16,18.1l-5.7,5.7l-2.1-2.1l5.7-5.7l-5.7-5.7l2.1-2.1l5.7,5.7L21.7,8.2z"/>)",
    // aiSuccess
    R"(<path class="Green" d="M16,2a14,14 0 1,0 0.01,0z M14,23l-6-6l2.1-2.1l3.9,3.9l7.9-7.9L24,13L14,23z"/>)",
    // aiExchangeRate
    R"(<path class="Green" d="M4,9h18V5l7,6l-7,6v-4H4V9z"/><path class="Red" d="M28,23H10v4l-7-6l7-6v4h18V23z"/>)",
    // aiSettings
    R"(<path class="Black" d="M14,2h4l0.8,3.6l2.6,1.1l3.1-2l2.8,2.8l-2,3.1l1.1,2.6L30,14v4l-3.6,0.8l-1.1,2.6l2,3.1l-2.8,2.8l-3.1-2l-2.6,1.1L18,30h-4l-0.8-3.6l-2.6-1.1l-3.1,2l-2.8-2.8l2-3.1l-1.1-2.6L2,18v-4l3.6-0.8l1.1-2.6l-2-3.1l2.8-2.8l3.1,2l2.6-1.1L14,2z M16,11a5,5 0 1,0 0.01,0z"/>)",
    // aiEdit
    R"(<path class="Yellow" d="M20,5l7,7L12,27H5v-7L20,5z"/><path class="Black" d="M5,27v-5l5,5H5z"/>)",
    // aiOkAll
    R"(<path class="Green" d="M9,24L2,17l2.1-2.1l4.9,4.9L21.9,6.9L24,9L9,24z M16,24l-2-2l2.1-2.1L16,20l11.9-13.1L30,9L16,24z"/>)",
    // aiVehicle
    R"(<path class="Blue" d="M6,14l3-7h14l3,7h3v9h-3v3h-4v-3H12v3H8v-3H3v-9H6z"/><path class="Black" d="M9,14l2-5h10l2,5H9z"/>)",
    // aiPrint
    R"(<path class="Black" d="M3,11h26v12h-5v-5H8v5H3V11z"/><path class="Blue" d="M8,3h16v6H8V3z M10,20h12v9H10V20z"/>)",
    // aiUndock
    R"(<path class="Black" d="M3,8h16v3H6v15h15v-8h3v11H3V8z"/><path class="Blue" d="M18,3h11v11l-4-4l-7,7l-3-3l7-7L18,3z"/>)",
    // aiDock
    R"(<path class="Black" d="M3,8h16v3H6v15h15v-8h3v11H3V8z"/><path class="Blue" d="M10,12v11h11l-4-4l9-9l-3-3l-9,9L10,12z"/>)",
    // aiRefresh
    R"(<path class="Green" d="M16,4c-4.4,0-8.3,2.4-10.4,6L2,8v9h8.5l-3.3-2.1C8.7,11.4,12.1,8,16,8c4.4,0,8,3.6,8,8s-3.6,8-8,8c-3,0-5.6-1.6-7-4.1l-3.5,2C7.6,25.6,11.5,28,16,28c6.6,0,12-5.4,12-12S22.6,4,16,4z"/>)",
    // aiPrior
    R"(<path class="Blue" d="M20,4l3,3l-9,9l9,9l-3,3L8,16L20,4z"/>)",
    // aiNext
    R"(<path class="Blue" d="M12,4L9,7l9,9l-9,9l3,3l12-12L12,4z"/>)",
    // aiProject
    R"(<path class="Black" d="M3,4h26v24H3V4z M6,7v18h20V7H6z"/><path class="Blue" d="M8,18h4v5H8V18z M14,13h4v10h-4V13z M20,9h4v14h-4V9z"/>)",
    // aiBoard
    R"(<path class="Black" d="M3,4h26v24H3V4z M5,6v20h6V6H5z M13,6v20h6V6H13z M21,6v20h6V6H21z"/><path class="Yellow" d="M6,8h4v4H6V8z M14,8h4v4h-4V8z M14,14h4v4h-4V14z M22,8h4v4h-4V8z"/>)",
    // aiMail
    R"(<path class="Blue" d="M2,7h28v18H2V7z M5,9l11,8l11-8H5z"/>)",
    // aiBilling
    R"(<path class="Black" d="M6,2h14l6,6v22H6V2z M9,11v2h14v-2H9z M9,16v2h14v-2H9z M9,21v2h9v-2H9z"/><path class="Green" d="M20,2v6h6L20,2z"/>)",
    // aiProduct
    R"(<path class="Yellow" d="M16,3L3,9v14l13,6l13-6V9L16,3z"/><path class="Black" d="M16,15L3,9l13-6l13,6L16,15z M15,16h2v13h-2V16z"/>)",
    // aiWarehouse
    R"(<path class="Black" d="M16,3L2,11v18h28V11L16,3z M8,16h16v13H8V16z"/><path class="Yellow" d="M10,22h5v5h-5V22z M17,22h5v5h-5V22z M13,17h6v4h-6V17z"/>)",
    // aiAssembly
    R"(<path class="Blue" d="M4,4h10v4a2,2 0 1,0 4,0V4h10v10h-4a2,2 0 1,0 0,4h4v10H18v-4a2,2 0 1,0 -4,0v4H4V18h4a2,2 0 1,0 0,-4H4V4z"/>)",
    // aiWaste
    R"(<path class="Green" d="M8,10h16l-1.5,19h-13L8,10z"/><path class="Black" d="M6,6h7V4h6v2h7v3H6V6z"/>)",
    // aiMinus
    R"(<path class="Red" d="M28,14H4v4h24V14z"/>)",
    // aiCopy
    R"(<path class="Black" d="M4,2h14v4H8v18H4V2z"/><path class="Blue" d="M10,8h12l6,6v16H10V8z M13,11v16h12V15h-5v-4H13z"/>)",
    // aiPercent
    R"(<path class="Black" d="M23.2,4.6L26,7.4L8.8,24.6L6,21.8L23.2,4.6z"/><path class="Blue" d="M9,4a5,5 0 1,0 0.01,0z M9,7a2,2 0 1,1 -0.01,0z M23,18a5,5 0 1,0 0.01,0z M23,21a2,2 0 1,1 -0.01,0z"/>)",
    // aiCashDesk
    R"(<path class="Black" d="M3,18h26v10H3V18z"/><path class="Blue" d="M6,8h14v8H6V8z"/><path class="Green" d="M22,4h6v12h-6V4z"/>)",
    // aiPin
    R"(<path class="Red" d="M12,3h8v2l-2,1v8l5,4v2h-6v9l-1,1l-1-1v-9H9v-2l5-4V6l-2-1V3z"/>)",
    // aiPinned
    R"(<path class="Green" d="M12,1h8v2l-2,1v8l5,4v2h-6v7l-1,1l-1-1v-7H9v-2l5-4V4l-2-1V1z"/><path class="Black" d="M4,28h24v3H4V28z"/>)",
    // aiBarcode
    R"(<path class="Black" d="M3,6h2v20H3V6z M7,6h1v20H7V6z M10,6h3v20h-3V6z M15,6h1v20h-1V6z M18,6h2v20h-2V6z M22,6h1v20h-1V6z M25,6h1v20h-1V6z M27,6h2v20h-2V6z"/>)",
    // aiTerminal
    R"(<path class="Black" d="M8,2h16v28H8V2z M11,5v8h10V5H11z"/><path class="Blue" d="M11,16h3v3h-3V16z M15,16h3v3h-3V16z M19,16h2v3h-2V16z M11,21h3v3h-3V21z M15,21h3v3h-3V21z M19,21h2v3h-2V21z"/>)",
    // aiCalendar
    R"(<path class="Black" d="M3,5h26v24H3V5z M6,12v14h20V12H6z"/><path class="Red" d="M3,5h26v6H3V5z"/><path class="Blue" d="M9,15h4v4H9V15z M15,15h4v4h-4V15z M9,21h4v4H9V21z"/>)",
    // aiFamily
    R"(<path class="Blue" d="M9,4a4,4 0 1,0 0.01,0z M2,26c0-5,3-9,7-9s7,4,7,9H2z M23,4a4,4 0 1,0 0.01,0z M16,26c0-5,3-9,7-9s7,4,7,9H16z"/><path class="Green" d="M16,14a3,3 0 1,0 0.01,0z M11,29c0-4,2.2-7,5-7s5,3,5,7H11z"/>)",
    // aiSchool
    R"(<path class="Black" d="M16,5L1,12l15,7l12-5.6V21h2v-9L16,5z"/><path class="Blue" d="M8,17v6c0,2,3.6,4,8,4s8-2,8-4v-6l-8,3.7L8,17z"/>)",
    // aiMedical
    R"(<path class="Red" d="M12,3h8v9h9v8h-9v9h-8v-9H3v-8h9V3z"/>)",
    // aiPiggyBank
    R"(<path class="Red" d="M14,9c-6.1,0-11,3.8-11,8.5c0,2.8,1.7,5.2,4.3,6.8V28h4v-2.3c0.9,0.2,1.8,0.3,2.7,0.3s1.8-0.1,2.7-0.3V28h4v-3.7c1.6-1,2.8-2.2,3.5-3.8H29v-6h-2.5c-0.8-1.7-2.1-3.1-3.8-4.1L24,7l-5,1.3C17.4,8.1,15.7,9,14,9z"/><path class="Yellow" d="M14,1a3,3 0 1,0 0.01,0z"/>)",
    // aiPriceTag
    R"(<path class="Yellow" d="M16,3h13v13L16,29L3,16L16,3z M23,7a2,2 0 1,0 0.01,0z"/>)",
    // aiBatch
    R"(<path class="Blue" d="M16,3L2,10l14,7l14-7L16,3z"/><path class="Black" d="M16,20L5.3,14.7L2,16.3l14,7l14-7l-3.3-1.6L16,20z M16,26L5.3,20.7L2,22.3l14,7l14-7l-3.3-1.6L16,26z"/>)",
    // aiWasteMunicipal
    R"(<path class="Black" d="M7,6h18v3H7V6z M10,26a2,2 0 1,0 0.01,0z M22,26a2,2 0 1,0 0.01,0z"/><path class="Green" d="M8,10h16l-1.5,15h-13L8,10z"/>)",
    // aiRecordCard
    R"(<path class="Black" d="M3,6h26v20H3V6z M6,9v14h20V9H6z"/><path class="Blue" d="M8,11h6v6H8V11z M16,12h8v2h-8V12z M16,16h8v2h-8V16z M8,19h16v2H8V19z"/>)",
    // aiRecordCardMunicipal
    R"(<path class="Black" d="M3,6h26v20H3V6z M6,9v14h20V9H6z"/><path class="Green" d="M8,11h6v6H8V11z M16,12h8v2h-8V12z M16,16h8v2h-8V16z M8,19h16v2H8V19z"/>)",
};

// Renders the icon's SVG at any size asked, so it stays sharp at 16 and at 48 pixels.
class TAppIconEngine : public QIconEngine {
public:
    explicit TAppIconEngine(TAppIcon AIcon) : FIcon(AIcon) {}
    // The one place where an icon is drawn, for widgets painting directly and for pixmap() below.
    // Just the disabled mode looks different; active and selected icons are drawn like normal
    // ones, and the on/off state is ignored.
    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode, QIcon::State) override
    {
        // The document is parsed again on each call, so the engine holds no renderer that a clone
        // would have to share or copy.
        QSvgRenderer renderer(AppIconSvg(FIcon).toUtf8());
        // The painter belongs to the caller and may go on drawing other things, so the lowered
        // opacity must not outlast this call; save and restore must stay paired.
        APainter->save();
        if (AMode == QIcon::Disabled)
            APainter->setOpacity(0.4);
        // The 32 x 32 view box is stretched over the whole rectangle. The bar of aiMinus, 4 units
        // high, becomes 2 pixels at size 16 and 6 pixels at size 48. A rectangle that is not
        // square distorts the picture.
        renderer.render(APainter, QRectF(ARect));
        APainter->restore();
    }
    // Draws through paint() on a fresh pixmap, so a pixmap and a directly painted icon look the
    // same. The rectangle starts at 0,0 because the pixmap has its own coordinates.
    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        QPixmap pm(ASize);
        // A new QPixmap has undefined content, and the icons leave much of their square unpainted;
        // without this fill, rubbish would show around the shapes.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), ASize), AMode, AState);
        return pm;
    }
    // QIcon calls this when a shared icon has to get an engine of its own, and it owns the result.
    // The enum value is all there is to copy.
    QIconEngine* clone() const override { return new TAppIconEngine(FIcon); }
    QString key() const override { return QStringLiteral("TAppIconEngine"); }

private:
    TAppIcon FIcon;
};

} // namespace

// The svg element is left open here on purpose: a body has to follow, and AppIconSvg adds the
// closing tag. The five colours are defined here alone, so a change recolours every icon, and a
// body naming another class would fall back to SVG's black. With the evenodd rule a shape inside
// another of the same path cuts a hole: in aiCalendar the inner box from 6 to 26 leaves side bars
// 3 units wide in the outer box from 3 to 29.
QString AppIconSvgHead()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<style type=\"text/css\">.Black{fill:#727272;fill-rule:evenodd;}.Blue{fill:#1177D7;fill-rule:evenodd;}"
        ".Red{fill:#D11C1C;fill-rule:evenodd;}.Green{fill:#039C23;fill-rule:evenodd;}.Yellow{fill:#FFB115;fill-rule:evenodd;}</style>");
}

// Raises EAppIconError for a value outside the table, which a cast from a stored or computed
// number can produce.
QString AppIconBody(TAppIcon AIcon)
{
    // Both ends are tested because the number behind the enum is signed. With 63 icons the valid
    // indexes are 0 to 62, so 63 and -1 both raise before the table is read.
    const int index = static_cast<int>(AIcon);
    if (index < 0 || index >= AppIconCount)
        throw EAppIconError(QStringLiteral("Nieznana ikona programu (%1).").arg(index));
    return QString::fromUtf8(AppIconBodies[index]);
}

// Gives a complete document that can be loaded or saved on its own. A bad value raises from
// AppIconBody, so no half-built text is returned.
QString AppIconSvg(TAppIcon AIcon)
{
    return AppIconSvgHead() + AppIconBody(AIcon) + QStringLiteral("</svg>");
}

// The QIcon takes ownership of the engine and deletes it with its last copy. Nothing is parsed or
// looked up yet: the value is first used when the icon is drawn.
QIcon AppIcon(TAppIcon AIcon)
{
    return QIcon(new TAppIconEngine(AIcon));
}

// Asks the QIcon for its normal look in a square of ASize, so the drawing ends in TAppIconEngine
// and matches what a button shows.
QPixmap AppIconPixmap(TAppIcon AIcon, int ASize)
{
    return AppIcon(AIcon).pixmap(ASize, ASize);
}

// A null button is skipped, so callers can pass the result of a lookup or an optional button
// without testing it first.
void LoadAppIcon(QAbstractButton* AButton, TAppIcon AIcon, int ASize)
{
    if (!AButton)
        return;
    AButton->setIcon(AppIcon(AIcon));
    // The engine has no size of its own to suggest, and without this the button would use the icon
    // size of its style. Setting it makes the button ask for a drawing at exactly this size.
    AButton->setIconSize(QSize(ASize, ASize));
}

// For callers that draw the icon themselves, without a QIcon. The renderer keeps its own parsed
// picture, so it can be drawn repeatedly without parsing the text again.
std::unique_ptr<QSvgRenderer> CreateAppIconImage(TAppIcon AIcon)
{
    auto renderer = std::make_unique<QSvgRenderer>(AppIconSvg(AIcon).toUtf8());
    // QSvgRenderer does not throw on text it cannot parse; it just becomes invalid and draws
    // nothing. The test turns that into an exception that names the icon's number. An index
    // outside the table has already raised in AppIconBody by then.
    if (!renderer->isValid())
        throw EAppIconError(QStringLiteral("Nie można wczytać ikony programu (%1).").arg(static_cast<int>(AIcon)));
    return renderer;
}
