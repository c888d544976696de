#pragma once
// A window's "Podgląd UPO" and "Zapisz UPO..." clicked the way a user does, with the viewer and the file
// saver replaced to catch what each was handed.

#include "efiling/uOfficialSendPanel.h"

#include <QString>

struct TOfficialUpoClicks {
    QString Viewed;
    QString SavedName;
    QString SavedText;
};

TOfficialUpoClicks ClickUpoViewAndSave(TOfficialSendHost& AHost);
