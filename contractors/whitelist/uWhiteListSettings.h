#pragma once
// The white-list data folder and its automatic-download switch, kept in the program parameters
// ("biala_lista_katalog", "biala_lista_pobieranie_automatyczne"), with the validation of the folder and a
// test that this computer can write into it.

#include <QString>

class TProgramParameters;

struct TWhiteListSettings {
    QString DataDirectory; // empty: the white-list service's default folder
    bool AutoDownload = true;
};

inline constexpr int WhiteListDataDirectoryMaxLength = 240;

TWhiteListSettings DefaultWhiteListSettings();
// The defaults, overlaid with the stored values when AParameters is given; store errors pass on.
TWhiteListSettings LoadWhiteListSettings(TProgramParameters* AParameters);
// True when AMessage is empty. A folder on this system is a path beginning with "/"; network shares
// (\\SERWER\...) and drive letters cannot be opened here and get the full-path message.
bool ValidateWhiteListSettings(const TWhiteListSettings& ASettings, QString& AMessage);
// Raises EProgramParameterError without parameters or for invalid settings.
void SaveWhiteListSettings(TProgramParameters* AParameters, const TWhiteListSettings& ASettings);
// True for an empty folder, or when a test file can be written into the folder (created when missing).
bool TestWhiteListDirectory(const QString& AFolder, QString& AMessage);
