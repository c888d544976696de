#pragma once
// The workstation's named database connections and the default one, kept in the connection file
// "<executable>_Polaczenia.dat": INI text sealed with TFileEncryption under the default secret.

#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TDbConnectionParams {
    QString Name;
    QString Provider;
    QString Server;
    qint32 Port = 0;
    QString Database;
    QString UserName;
    QString Password;
    QString SpecificOptions; // one "name=value" line per option, lines ended by CR LF
    bool WindowsAuthentication = false;

    friend bool operator==(const TDbConnectionParams&, const TDbConnectionParams&) = default;
};

ARDENO_DECLARE_EXCEPTION(EDbConnectionConfig, Exception);

class TDbConnectionConfig {
public:
    TDbConnectionConfig() = default;

    // Full path of the connection file in the data folder (an old file beside the executable is copied there).
    static QString DefaultFileName(const QString& AExeFileName = QString());
    // "Verbil_Polaczenia.dat" for ".../Verbil" and ".../Verbil.exe".
    static QString FileNameOf(const QString& AExeFileName = QString());
    // The existing connection file for a given file name: for "<name>_Polaczenia.dat" the data file of the
    // program <name> in the same folder when there is one, else the name itself.
    static QString LocateFile(const QString& AFileName);

    // Replaces the list and the default with the file's content; a missing file gives an empty list.
    void LoadFromFile(const QString& AFileName);
    // Writes through a private temporary file renamed over the target: the old file stays whole on failure.
    void SaveToFile(const QString& AFileName) const;

    void Clear();
    int IndexOf(const QString& AName) const;
    bool Find(const QString& AName, TDbConnectionParams& AParams) const;
    bool GetDefault(TDbConnectionParams& AParams) const;
    void AddOrUpdate(const TDbConnectionParams& AParams);
    void Delete(const QString& AName);
    void GetNames(QStringList& AList) const;

    int Count() const { return static_cast<int>(FConnections.size()); }
    TDbConnectionParams Items(int AIndex) const;
    const QString& DefaultName() const { return FDefaultName; }
    void SetDefaultName(const QString& AName);

    // The INI text that SaveToFile seals.
    QString ToIniText() const;
    // Reads INI text by the file's rules (what LoadFromFile does after opening the seal).
    void LoadFromIniText(const QString& AText);

private:
    QList<TDbConnectionParams> FConnections;
    QString FDefaultName;
};
