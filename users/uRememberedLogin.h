#pragma once
// The remembered login of one program and one database for the current user of this computer: a selector
// and a secret issued by the user repository, kept as a protected registry value named by the database scope.

#include "db/uLogger.h"
#include "platform/rtl/Exception.h"
#include "users/uWindowsDataProtection.h"

#include <QString>
#include <utility>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(ERememberedLogin, Exception);

struct TRememberedLogin {
    QString Selector;
    QString Secret;
    qint32 UserId = 0;
    QString Login;
    QString DisplayName;
    bool IsEmpty() const { return Selector.isEmpty() || Secret.isEmpty() || UserId == 0; }
};

struct TRememberedLoginStore {
    TProtectedRegistryValue FValue;

    static TRememberedLoginStore Make(const QString& AProgram, const QString& AScope, const QString& ARegistryKey);
    // "provider|server|database" of the connection, trimmed and lower-cased; empty without a connection.
    static QString ScopeOf(const TDbConnection* AConnection);
    bool Load(TRememberedLogin& ALogin) const;
    void Save(const TRememberedLogin& ALogin) const;
    void Clear() const;
};

// Helpers shared with the other protected records (trusted computers).
// A JSON string literal with every character below 32 or above 127 written as a \u escape.
QString ProtectedJsonString(const QString& AText);
// First 32 characters of the lower-case hexadecimal SHA-256 of the UTF-8 bytes.
QString ProtectedValueName(const QString& AText);
// Trimmed and lower-cased with the user's locale.
QString ProtectedScopeText(const QString& AScope);

struct TRememberedLoginSetup {
    // Installs the remembered login into a login window: its authentication through the repository's token,
    // the procedures that remember and forget a user, and the "Zaloguj jako ..." button when one is stored.
    // The window offers SetRememberedAuthenticateFunc, SetRememberUserProc, SetForgetUserProc and
    // SetRemembered(login, name); the repository AuthenticateToken, CreateRememberToken, DeleteRememberToken.
    template <class TLoginWindow, class TRepository>
    static void Configure(TLoginWindow* AWindow, TRepository* ARepository, const TRememberedLoginStore& AStore,
                          const QString& AStation)
    {
        if (!AWindow || !ARepository)
            return;
        const QString station = AStation.trimmed();
        TRememberedLogin remembered;
        try {
            if (!AStore.Load(remembered))
                remembered = TRememberedLogin();
        } catch (const Exception& e) {
            LogWarning(QStringLiteral("Nie można odczytać zapamiętanego logowania: ") + e.Message());
            remembered = TRememberedLogin();
        }
        AWindow->SetRememberedAuthenticateFunc([ARepository, remembered, station](auto& AUser) {
            return ARepository->AuthenticateToken(remembered.Selector, remembered.Secret, station, AUser);
        });
        AWindow->SetRememberUserProc([ARepository, AStore, station](const auto& AUser) {
            TRememberedLogin old;
            if (AStore.Load(old))
                ARepository->DeleteRememberToken(old.Selector);
            TRememberedLogin fresh;
            ARepository->CreateRememberToken(AUser.Id, station, fresh.Selector, fresh.Secret);
            fresh.UserId = AUser.Id;
            fresh.Login = AUser.Login;
            fresh.DisplayName = AUser.DisplayName();
            AStore.Save(fresh);
        });
        AWindow->SetForgetUserProc([ARepository, AStore] {
            TRememberedLogin old;
            if (AStore.Load(old))
                ARepository->DeleteRememberToken(old.Selector);
            AStore.Clear();
        });
        if (!remembered.IsEmpty())
            AWindow->SetRemembered(remembered.Login, remembered.DisplayName);
    }
};
