#pragma once
// The vocabulary of the VAT white-list code: records of a check, of a stored flat file and of a download,
// their codes and Polish texts, the exceptions, and the pure helpers that normalise and check NIP and NRB
// numbers, compute the white-list hash and apply virtual-account masks. No database, network or files here.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

enum class TWhiteListResult : std::uint8_t { wlrActive, wlrExempt, wlrNotFound };
enum class TWhiteListDownloadState : std::uint8_t { wdsRunning, wdsDownloaded, wdsError, wdsCancelled, wdsNotPublished };
enum class TWhiteListStage : std::uint8_t { wlsDownload, wlsExtract, wlsSave };

int WhiteListResultCode(TWhiteListResult AValue);                      // ordinal + 1
TWhiteListResult WhiteListResultFromCode(int ACode);                   // raises EArgumentOutOfRange
int WhiteListDownloadStateCode(TWhiteListDownloadState AValue);        // ordinal
TWhiteListDownloadState WhiteListDownloadStateFromCode(int ACode);     // raises EArgumentOutOfRange
QString WhiteListResultText(TWhiteListResult AValue);

ARDENO_DECLARE_EXCEPTION(EWhiteListError, Exception);
// No local store exists for the requested day.
ARDENO_DECLARE_EXCEPTION(EWhiteListNoDataError, EWhiteListError);
// The user stopped a download: "Pobieranie wykazu przerwane."
ARDENO_DECLARE_EXCEPTION(EWhiteListCancelled, EWhiteListError);

QString WhiteListCancelledMessage();

struct TWhiteListCheck {
    int Id = 0;
    QString Nip;           // 10 digits
    QString AccountNumber; // 26 digits, empty when only the NIP was checked
    TDateTime FileDate = 0;
    TWhiteListResult Outcome = TWhiteListResult::wlrNotFound;
    QString Mask;          // the virtual-account mask that matched, else empty
    QString Hash;          // 128 lower-case hex digits
    TDateTime CheckedAt = 0;
    QString CheckedBy;
    QString Reference;

    bool IsOnList() const { return Outcome == TWhiteListResult::wlrActive || Outcome == TWhiteListResult::wlrExempt; }
    bool HasMask() const { return !Mask.isEmpty(); }
    QString Describe() const;
};

struct TWhiteListFileInfo {
    int Id = 0;
    TDateTime FileDate = 0;
    int Transformations = 0;
    int ActiveCount = 0;
    int ExemptCount = 0;
    int MaskCount = 0;
    QString SourceHash; // SHA-512 of the flat file as 128 lower-case hex digits, empty when unknown
    TDateTime DownloadedAt = 0;
    QString DownloadedBy;
    QString Station;

    QString Describe() const;
};

struct TWhiteListDownloadSession {
    int Id = 0;
    TDateTime FileDate = 0;
    TDateTime StartedAt = 0;
    TDateTime FinishedAt = 0; // 0 while running
    QString Station;
    QString UserName;
    TWhiteListDownloadState State = TWhiteListDownloadState::wdsRunning;
    QString Message;

    QString Describe() const;
};

struct TWhiteListProgress {
    TWhiteListStage Stage = TWhiteListStage::wlsDownload;
    std::int64_t Done = 0;
    std::int64_t Total = 0; // 0 or negative when unknown

    int Percent() const; // -1 when Total is unknown
    QString Describe() const;
};

// Receives the progress; setting ACancel asks the running operation to stop.
using TWhiteListProgressProc = std::function<void(const TWhiteListProgress& AProgress, bool& ACancel)>;
using TWhiteListMaskArray = QStringList;

// Trimmed, upper-cased, a leading "PL" removed and only the digits 0-9 kept: "PL61 1090 ..." gives 26 digits.
QString NormalizeWhiteListAccount(const QString& AAccount);
QString NormalizeWhiteListNip(const QString& ANip); // the same rule
// A 26-character number as "61 1090 1014 0000 0712 1981 2874"; any other text unchanged.
QString FormatNrb(const QString& AAccount);
bool IsValidNipChecksum(const QString& ANip);
bool IsValidNrbChecksum(const QString& ANrb); // the normalised 26 digits only
bool IsAllDigits(const QString& AText);       // also true for empty text

QString WhiteListDateText(TDateTime ADate);           // "yyyymmdd"
TDateTime WhiteListDateFromText(const QString& AText); // 0 unless eight digits of a real day

// Iterated SHA-512 as the Ministry computes it: round 1 over the UTF-8 text, every further round over the
// previous digest's 128 lower-case hex digits. Raises EWhiteListError for fewer than 1 round.
QString WhiteListHashText(const QString& AText, int ARounds);
QString WhiteListHash(TDateTime ADate, const QString& ANip, const QString& AAccount, int ARounds);
bool IsValidWhiteListHash(const QString& AText);
bool IsValidWhiteListMask(const QString& AText);
QString WhiteListBankId(const QString& AAccountOrMask); // characters 3 to 10
// The mask with its "Y" places filled from the account; empty when the account does not fit the mask.
QString ApplyWhiteListMask(const QString& AAccount, const QString& AMask);
