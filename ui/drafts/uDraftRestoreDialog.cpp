/*
 * Builds a three-way question from the subject, the time of the last change and the station, and
 * returns the button chosen.
 */
#include "ui/drafts/uDraftRestoreDialog.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"

int AskRestoreDraft(const QString& ASubject, const TDocumentDraftInfo& AInfo)
{
    TAppDialogOptions o = AppDialogOptions(
        TAppDialogKind::dkConfirmation,
        Format(QStringLiteral("%s ma niezakończoną edycję z %s (stanowisko %s). Przywrócić wprowadzone wtedy zmiany?"), ASubject,
               DateTimeToText(AInfo.Modified), AInfo.Station),
        QStringLiteral("Niezakończona edycja"));
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
    o.DefaultButton = TAppDialogButton::dbYes;
    // Captions is indexed by the button's enum value. Only the text changes: callers still receive
    // dbYes or dbNo, and Cancel keeps its standard caption.
    o.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = QStringLiteral("Przywróć zmiany");
    o.Captions[static_cast<size_t>(TAppDialogButton::dbNo)] = QStringLiteral("Zacznij od nowa");
    return ShowAppDialog(o);
}
