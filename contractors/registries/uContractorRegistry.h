#pragma once
// Turns registry answers into changes of one contractor record and one Polish status line: the four registry
// commands of the contractor card (REGON, VAT status, everything, VIES), the check of a NIP contractor against
// today's local white-list store before (or instead of) the on-line white list, a CEIDG warning for risky
// sole traders, and the recording of every new result in the check history and in the other companies.
// The class functions that apply one kind of answer are shared with the batch checks. Main thread only.

#include "contractors/uContractor.h"
#include "contractors/uContractorValidation.h"
#include "contractors/uOnlineRegistry.h"
#include "contractors/uWhiteList.h"

#include <QString>
#include <functional>

class QObject;
class TOnlineRegistryService;
class TWhiteListService;
class TContractorCheckHistory;
class TContractorRepository;

class TContractorRegistry {
public:
    // The service is not owned and must outlive the registry.
    explicit TContractorRegistry(TOnlineRegistryService* AService);

    TOnlineRegistryService* Service() const { return FService; }
    // The objects below are set by the host for the current company and user; none is owned, each may be empty.
    TWhiteListService* WhiteList = nullptr;
    QString RequesterNip;
    std::function<TDateTime()> Clock; // empty: the system clock
    TContractorCheckHistory* History = nullptr;
    QString UserName;
    TContractorRepository* Contractors = nullptr;
    // Runs one registry query (network only, no database) where the host wants it - on a worker thread behind
    // the frame's progress window with its cancel - and returns when it has ended; empty: in place.
    std::function<void(const QString& AStep, const std::function<void()>& AQuery)> QueryRunner;
    static QString QueryCancelledMessage();

    // Handlers of the card's registry commands: the record is changed in place, the message and its kind are
    // set; registry errors never escape. Only the check history and the other companies are written here.
    void FetchRegon(QObject* ASender, TContractor& AContractor, QString& AMessage, TStatusKind& AKind);
    void CheckVat(QObject* ASender, TContractor& AContractor, QString& AMessage, TStatusKind& AKind);
    void FetchAll(QObject* ASender, TContractor& AContractor, QString& AMessage, TStatusKind& AKind);
    void CheckVies(QObject* ASender, TContractor& AContractor, QString& AMessage, TStatusKind& AKind);

    // True when today's store was used for a NIP contractor; AStatusKnown when it told the VAT status.
    bool CheckFile(TContractor& AContractor, bool& AStatusKnown, QString& AMessage);

    static QString ApplyLookup(TContractor& AContractor, const TNipLookup& ALookup, bool AUsedFile, bool AFileStatusKnown,
                               TDateTime ACheckedAt);
    static bool FillFromRegon(TContractor& AContractor, const TRegonEntity& AEntity);
    static void ApplyRegon(TContractor& AContractor, const TRegonEntity& AEntity);
    static void ApplyWhiteList(TContractor& AContractor, const TVatWhiteListEntry& AEntry, TDateTime ACheckedAt);
    static void ApplyWhiteListStatus(TContractor& AContractor, const TVatWhiteListEntry& AEntry, TDateTime ACheckedAt);
    static void ApplyVies(TContractor& AContractor, const TViesResult& AResult, TDateTime ACheckedAt);
    static void ApplyNipVies(TContractor& AContractor, const TViesResult& AResult, TDateTime ACheckedAt);
    // "Plik płaski yyyy-mm-dd nr <id>": the request id of a result taken from the flat file.
    static QString WhiteListEvidence(const TWhiteListCheck& ACheck);
    static QString CeidgRiskText(const TCeidgEntry& AEntry); // empty when there is no risk
    static void SplitAddress(const QString& AText, QString& ALine1, QString& ALine2);
    static QString AddressCountry(const QString& AViesCountry);

private:
    TDateTime CurrentTime() const;
    bool HasWhiteListFile() const;
    void CheckWhiteListFile(TContractor& AContractor, QString& AMessage, TStatusKind& AKind, bool& AStatusKnown);
    void LookupContractor(TContractor& AContractor, TNipRegistries ARegistries, QString& AMessage, TStatusKind& AKind);
    void CheckContractorVies(TContractor& AContractor, QString& AMessage, TStatusKind& AKind);
    QString CeidgNote(const TContractor& AContractor, bool& ARisky);
    // EOnlineRegistryError with QueryCancelledMessage when the user stopped the query.
    void RunQuery(const QString& AStep, const std::function<void()>& AQuery);
    void RecordAndShare(const TContractor& ABefore, const TContractor& AAfter, QString& AMessage, TStatusKind& AKind);

    TOnlineRegistryService* FService;
};
