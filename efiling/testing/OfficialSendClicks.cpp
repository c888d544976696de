/*
 * Presses a send host's two receipt buttons, view first and then save, and returns what its viewer
 * and file saver received; the saver reports success without writing a file.
 */
#include "efiling/testing/OfficialSendClicks.h"

#include <QPushButton>
#include <QTest>

TOfficialUpoClicks ClickUpoViewAndSave(TOfficialSendHost& AHost)
{
    TOfficialUpoClicks clicks;
    AHost.SetUpoViewer([&clicks](const QString&, const QString& AUpo) { clicks.Viewed = AUpo; });
    AHost.SetFileSaver([&clicks](const QString& AName, const QString& AText) {
        clicks.SavedName = AName;
        clicks.SavedText = AText;
        return true;
    });
    QTest::mouseClick(AHost.UpoViewButton(), Qt::LeftButton);
    QTest::mouseClick(AHost.UpoSaveButton(), Qt::LeftButton);
    return clicks;
}
