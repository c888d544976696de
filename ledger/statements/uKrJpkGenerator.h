#pragma once
// The JPK_KR_PD file of a fiscal year gathered from the books: the turnover-and-balance list of the
// accounts, the journal of the approved documents with their entries, the contractors they name, the
// checks of the data and the subject entered by the user, and the eight amounts of the tax part (RPD).

#include "db/uCompany.h"
#include "ledger/core/uKrJournal.h"
#include "ledger/statements/uKrJpk.h"

#include <array>
#include <memory>

class TCompanyRepository;
class TDbConnection;
class TKrRepository;
class TKrJournalRepository;

struct TKrJpkData {
    TCompany Company;
    TKrYear Year;
    TKrAccounts Accounts;
    // Accounts without sub-accounts with any amount, approved documents of periods 1 to 99.
    TKrTurnovers Turnovers;
    // Approved documents of periods other than 0, in journal-position order.
    TKrDocumentRows Documents;
    TKrJournalLines Lines;
    TKrJournals Journals;
    int BufferCount = 0;
    // One per contractor named by a document, in order of first appearance.
    TKrJpkParties Parties;
    bool PartiesAdapter = false;
    // The journal's figures the checks read, also when the documents and entries are not held (CollectHead).
    int DocumentCount = 0;
    int WithoutKindCount = 0;
    Currency LineDebit;
    Currency LineCredit;
};

using TKrJpkRpd = std::array<Currency, 8>;

// A second connection to the book of AMain that reads the state AMain's write transaction sees. Opened only
// while AMain holds the write lock and has changed nothing yet, so that no commit can come between the two;
// Open gives null where that cannot be had (not a file in WAL mode, or not holding the lock).
class TKrJpkBesideReads {
public:
    static std::unique_ptr<TKrJpkBesideReads> Open(TDbConnection& AMain);
    ~TKrJpkBesideReads();
    TKrJpkBesideReads(const TKrJpkBesideReads&) = delete;
    TKrJpkBesideReads& operator=(const TKrJpkBesideReads&) = delete;
    TKrJournalRepository& Journal() { return *FJournal; }

private:
    TKrJpkBesideReads() = default;
    std::unique_ptr<TDbConnection> FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::unique_ptr<TKrRepository> FCore;
    std::unique_ptr<TKrJournalRepository> FJournal;
};

class TKrJpkGenerator {
public:
    // Raises EArgumentNilException without the books or the journals; none is owned, the parties may be nil.
    TKrJpkGenerator(TKrRepository* ABooks, TKrJournalRepository* AJournals, IKrJpkParties* AParties);

    // Reads the books again on every call. Raises EKrJpkError for a missing year or one of another company.
    TKrJpkData Collect(const TCompany& ACompany, qint32 AYearId);
    // The same without the documents and their entries, which a streamed file reads as it writes them.
    // With ABeside (the same books on a connection of its own that sees what this one sees) the journal's
    // summary and contractors are read there on a second thread while the turnovers are read here.
    TKrJpkData CollectHead(const TCompany& ACompany, qint32 AYearId, TKrJpkBesideReads* ABeside = nullptr);
    // Errors stop the file, warnings are shown beside it; only the subject data of the file is read.
    static TKrJpkIssues Check(const TKrJpkData& AData, const TKrJpkFile& AFile);
    // K_1..K_3 credit minus debit and K_4..K_6 debit minus credit of the rows marked PD1..PD6 (S_12_3).
    static TKrJpkRpd RpdFromBooks(const TKrJpkData& AData);
    // The books' amounts, each replaced by a value "RPD.K_n" of the subject data when there is one.
    static TKrJpkRpd Rpd(const TKrJpkData& AData, const TKrJpkFile& AFile);

private:
    void ReadHead(TKrJpkData& AData, const TCompany& ACompany, qint32 AYearId);
    void AddParties(TKrJpkData& AData, const QList<qint32>& AContractorIds);

    TKrRepository* FBooks;
    TKrJournalRepository* FJournals;
    IKrJpkParties* FParties;
};

// The checks of the company and of the subject data that every ledger JPK file makes: NIP, name, tax
// office and the address, Polish or foreign.
void KrJpkCheckSubject(const TCompany& ACompany, const TKrJpkValues& AValues, TKrJpkIssues& AIssues);
