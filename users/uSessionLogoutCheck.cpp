#include "users/uSessionLogoutCheck.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "users/uTotp.h"

namespace {
QString SlcPlaceAndTime(const TUserSessionInfo& AInfo)
{
    QString s;
    if (!AInfo.ComputerName.isEmpty())
        s += QStringLiteral(" na komputerze ") + AInfo.ComputerName;
    if (AInfo.StartedAt > 0)
        s += QStringLiteral(" o ") + FormatDateTime(QStringLiteral("hh:nn"), UtcToLocalDateTime(AInfo.StartedAt));
    return s;
}
} // namespace

bool CheckSessionLogoutRequest(TUserSessionLock* ALock, const QString& AUserName, TSessionLogoutNotice& ANotice)
{
    if (!ALock || ALock->UserId() == 0)
        return false;
    TUserSessionInfo info;
    bool disabled = false;
    try {
        // An account switched off or deleted by an administrator ends its session as a request would.
        if (!ALock->TakeoverRequested(info)) {
            if (ALock->AccountActive())
                return false;
            disabled = true;
        }
    } catch (const Exception& e) {
        // The database may be busy for a moment; the next tick asks again.
        LogWarning(QStringLiteral("Nie udało się sprawdzić żądania wylogowania: ") + e.Message());
        return false;
    }
    try {
        ALock->Release();
    } catch (const Exception& e) {
        // Release frees the lock even when the row cannot be deleted; the program signs out anyway.
        LogError(Format(QStringLiteral("Nie udało się zwolnić blokady użytkownika %s: %s"), AUserName, e.Message()));
    }
    ANotice.Title = QStringLiteral("Sesja zakończona");
    const QString restart = QStringLiteral(" Program uruchomi się ponownie z oknem logowania.");
    if (disabled) {
        LogWarning(Format(QStringLiteral("Sesja zakończona - konto użytkownika %s zostało wyłączone lub usunięte."), AUserName));
        ANotice.Message = Format(QStringLiteral("Konto użytkownika %s zostało wyłączone lub usunięte przez administratora."), AUserName) + restart;
        return true;
    }
    if (!info.RequestedBy.isEmpty())
        LogWarning(Format(QStringLiteral("Sesja zakończona - administrator %s wylogował użytkownika %s (komputer %s)."), info.RequestedBy,
                          AUserName, info.ComputerName));
    else
        LogWarning(Format(QStringLiteral("Sesja zakończona - użytkownik %s zalogował się w programie na komputerze %s."), AUserName,
                          info.ComputerName));
    ANotice.Request = info;
    if (!info.RequestedBy.isEmpty())
        ANotice.Message = Format(QStringLiteral("Administrator %s wylogował użytkownika %s z programu%s."), info.RequestedBy, AUserName,
                                 SlcPlaceAndTime(info)) + restart;
    else
        ANotice.Message = Format(QStringLiteral("Użytkownik %s zalogował się w programie%s."), AUserName, SlcPlaceAndTime(info)) + restart;
    return true;
}
