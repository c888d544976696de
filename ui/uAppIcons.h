#pragma once
// The program's built-in vector icons: short SVG bodies on a 32 x 32 grid in five colour classes.

#include "platform/rtl/Exception.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <memory>

class QAbstractButton;
class QSvgRenderer;

enum class TAppIcon {
    aiDatabase, aiAdd, aiDelete, aiDefault, aiTestConnection, aiSave, aiCancel, aiFolder, aiSearch, aiVerify,
    aiDownload, aiContractor, aiServer, aiUser, aiUsers, aiPassword, aiLogin, aiLogout, aiInfo, aiExit, aiOk, aiNo,
    aiQuestion, aiWarning, aiError, aiSuccess, aiExchangeRate, aiSettings, aiEdit, aiOkAll, aiVehicle, aiPrint,
    aiUndock, aiDock, aiRefresh, aiPrior, aiNext, aiProject, aiBoard, aiMail, aiBilling, aiProduct, aiWarehouse,
    aiAssembly, aiWaste, aiMinus, aiCopy, aiPercent, aiCashDesk, aiPin, aiPinned, aiBarcode, aiTerminal, aiCalendar,
    aiFamily, aiSchool, aiMedical, aiPiggyBank, aiPriceTag, aiBatch, aiWasteMunicipal, aiRecordCard,
    aiRecordCardMunicipal
};
inline constexpr int AppIconCount = static_cast<int>(TAppIcon::aiRecordCardMunicipal) + 1;

ARDENO_DECLARE_EXCEPTION(EAppIconError, Exception);

// The common head (XML declaration, svg element, colour classes).
QString AppIconSvgHead();
// The icon's body alone (path elements only).
QString AppIconBody(TAppIcon AIcon);
// Head + body + "</svg>".
QString AppIconSvg(TAppIcon AIcon);
// A scalable icon drawn from the SVG text at whatever size it is asked for.
QIcon AppIcon(TAppIcon AIcon);
QPixmap AppIconPixmap(TAppIcon AIcon, int ASize);
// Puts the icon on a button at ASize pixels (buttons use 16).
void LoadAppIcon(QAbstractButton* AButton, TAppIcon AIcon, int ASize);
// A renderer of the icon owned by the caller; EAppIconError when the SVG does not load.
std::unique_ptr<QSvgRenderer> CreateAppIconImage(TAppIcon AIcon);
