#pragma once
// The per-user registry of the program ("Software\QEV Software" of the current user), kept as an INI file
// in the user's configuration folder. Keys are paths relative to that root with backslashes between levels
// ("Okna\TfrmFirma"); an empty key is the root itself.

#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <QList>
#include <QVariant>
#include <utility>
#include <optional>

ARDENO_DECLARE_EXCEPTION(ERegistryError, Exception);

class TUserRegistry {
public:
    // The full name of a relative key, as users know it: "Software\QEV Software\<key>".
    static QString KeyPath(const QString& AKey);

    static bool KeyExists(const QString& AKey);
    static bool ValueExists(const QString& AKey, const QString& AName);
    static std::optional<QVariant> ReadValue(const QString& AKey, const QString& AName);
    // Readers never fail: a missing key or value, or one of another kind, gives the default.
    static int ReadInteger(const QString& AKey, const QString& AName, int ADefault);
    static QString ReadString(const QString& AKey, const QString& AName, const QString& ADefault);
    static bool ReadBool(const QString& AKey, const QString& AName, bool ADefault);

    // Writers create the key when missing; a failure to store raises ERegistryError.
    static void WriteInteger(const QString& AKey, const QString& AName, int AValue);
    static void WriteString(const QString& AKey, const QString& AName, const QString& AValue);
    static void WriteBool(const QString& AKey, const QString& AName, bool AValue);

    // Several values in one write; names may hold a relative subkey path ("Kolumna1\\Szerokosc").
    // With AReplace the key is emptied first, so it holds exactly these values afterwards.
    static void WriteValues(const QString& AKey, const QList<std::pair<QString, QVariant>>& AValues, bool AReplace = false);

    static void DeleteValue(const QString& AKey, const QString& AName);
    // Removes the key with everything below it.
    static void DeleteKey(const QString& AKey);
    static QStringList SubKeys(const QString& AKey);
    static QStringList ValueNames(const QString& AKey);

    // The file behind the registry; tests point it at a private file (empty = the user's default file).
    static QString FilePath();
    static void SetFilePath(const QString& AFilePath);
};
