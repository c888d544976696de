#pragma once
// Download of the day's white-list flat file (a 7z archive) from the Ministry of Finance's flat-file server.

#include "contractors/uWhiteList.h"

#include <QString>

class IWhiteListDownloader {
public:
    virtual ~IWhiteListDownloader() = default;
    // Writes the day's archive to ATargetFile. True: the file is there and complete; false: the server has no
    // file for that day. Any other outcome raises, and then no target file is left.
    virtual bool Download(TDateTime ADate, const QString& ATargetFile, const TWhiteListProgressProc& AProgress) = 0;
};

class TWhiteListHttpDownloader : public IWhiteListDownloader {
public:
    static constexpr const char* DefaultBaseUrl = "https://plikplaski.mf.gov.pl/pliki/";

    explicit TWhiteListHttpDownloader(const QString& ABaseUrl = QString()); // empty: the default
    const QString& BaseUrl() const { return FBaseUrl; }
    int ConnectionTimeout() const { return FConnectionTimeout; }
    int ResponseTimeout() const { return FResponseTimeout; }

    static QString BuildUrl(const QString& ABaseUrl, TDateTime ADate); // base + yyyymmdd + ".7z"
    static QString ConnectionErrorMessage(const QString& ADetails);
    bool Download(TDateTime ADate, const QString& ATargetFile, const TWhiteListProgressProc& AProgress) override;

private:
    QString FBaseUrl;
    int FConnectionTimeout = 15000; // ms
    int FResponseTimeout = 120000;  // ms of silence
};
