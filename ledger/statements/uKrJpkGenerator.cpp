/*
 * Gathers the books of a fiscal year for the JPK_KR_PD file, checks them and works out the RPD
 * amounts. Collect loads the approved documents and the journal lines; CollectHead takes ready
 * counts and sums from the journal repository and leaves documents and lines empty. Either result
 * can go to Check, Rpd and RpdFromBooks, which read only the data handed in. TKrJpkBesideReads
 * gives CollectHead a second SQLite connection, so that the journal is summed on another thread
 * while the head is read.
 */
#include "ledger/statements/uKrJpkGenerator.h"

#include "db/uCompanyRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrMarkers.h"
#include "ledger/core/uKrRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <thread>

namespace {

// Anchored, ASCII digits only: a stored "1234\n" or Arabic-Indic digits are no code.
bool JpkGenMatches(const QString& APattern, const QString& AText)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(APattern));
    return re.match(AText).hasMatch();
}

} // namespace

// Adds a message for each thing found wrong and does not stop at the first, so the user can put
// them all right in one pass.
void KrJpkCheckSubject(const TCompany& ACompany, const TKrJpkValues& v, TKrJpkIssues& issues)
{
    if (!IsValidNip(ACompany.Nip))
        KrJpkAddError(issues, Format(QString::fromUtf8("Niepoprawny NIP firmy (%s) - popraw dane firmy."), ACompany.Nip));
    if (ACompany.Name.trimmed().isEmpty())
        KrJpkAddError(issues, QString::fromUtf8("Brak pełnej nazwy firmy - uzupełnij dane firmy."));
    if (!JpkGenMatches(QStringLiteral("[0-9]{4}"), KrJpkGetValue(v, QStringLiteral("Naglowek.KodUrzedu"))))
        KrJpkAddError(issues, QString::fromUtf8("Wybierz urząd skarbowy (dane podmiotu)."));
    const QString country = KrJpkGetValue(v, QStringLiteral("Podmiot.KodKraju"));
    // An empty country is treated as PL, and so is "pl" in small letters. Another country needs
    // only the town; a Polish address needs the five fields below and a postcode such as 00-950,
    // while 00950 is refused.
    if (!country.isEmpty() && country.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0) {
        if (KrJpkGetValue(v, QStringLiteral("Podmiot.Miejscowosc")).trimmed().isEmpty())
            KrJpkAddError(issues, QString::fromUtf8("Adres podmiotu: brak miejscowości (dane podmiotu)."));
    } else {
        const std::pair<const char*, const char*> fields[] = {{"Podmiot.Wojewodztwo", "województwo"},
                                                              {"Podmiot.Powiat", "powiat"},
                                                              {"Podmiot.Gmina", "gmina"},
                                                              {"Podmiot.NrDomu", "numer domu"},
                                                              {"Podmiot.Miejscowosc", "miejscowość"}};
        for (const auto& [key, label] : fields)
            if (KrJpkGetValue(v, QString::fromLatin1(key)).trimmed().isEmpty())
                KrJpkAddError(issues, Format(QString::fromUtf8("Adres podmiotu: brak pola „%s” (dane podmiotu)."), QString::fromUtf8(label)));
        if (!JpkGenMatches(QStringLiteral("[0-9]{2}-[0-9]{3}"), KrJpkGetValue(v, QStringLiteral("Podmiot.KodPocztowy"))))
            KrJpkAddError(issues, QString::fromUtf8("Adres podmiotu: kod pocztowy w postaci 00-000 (dane podmiotu)."));
    }
}

TKrJpkGenerator::TKrJpkGenerator(TKrRepository* ABooks, TKrJournalRepository* AJournals, IKrJpkParties* AParties)
    : FBooks(ABooks), FJournals(AJournals), FParties(AParties)
{
    if (!ABooks || !AJournals)
        throw EArgumentNilException(QString::fromUtf8("Plik JPK_KR_PD wymaga repozytoriów ksiąg i dziennika."));
}

void TKrJpkGenerator::ReadHead(TKrJpkData& d, const TCompany& ACompany, qint32 AYearId)
{
    d.Company = ACompany;
    if (!FBooks->FindYear(AYearId, d.Year))
        throw EKrJpkError(Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), AYearId));
    if (d.Year.CompanyId != ACompany.Id)
        throw EKrJpkError(QString::fromUtf8("Rok obrotowy należy do innej firmy."));
    d.Accounts = FBooks->GetAccounts(AYearId);
    // The same range, 1 to 99, as the journal report in Collect: Check compares these turnovers
    // with the sums of the journal lines, so a different range on one side could report a mismatch
    // in correct books.
    d.Turnovers = FJournals->GetTurnoverSheet(AYearId, 1, 99, 0, true, false);
    d.Journals = FJournals->GetJournals(ACompany.Id, false);
}

// Gives one party for each id, in the order received, even when the contractor is not found.
// PartiesAdapter records whether there was a directory to ask, which decides the kind of warning
// Check gives.
void TKrJpkGenerator::AddParties(TKrJpkData& d, const QList<qint32>& AContractorIds)
{
    d.PartiesAdapter = FParties != nullptr;
    for (const qint32 id : AContractorIds) {
        TKrJpkParty party;
        // Drops whatever a failed search left in the record before the defaults go in. Contractor
        // 42, not found, becomes a party with code 42 and no country, since PL is filled in only
        // beside a tax number.
        if (FParties && !FParties->Find(d.Company.Id, id, party))
            party = TKrJpkParty();
        party.ContractorId = id;
        if (party.Code.trimmed().isEmpty())
            party.Code = QString::number(id);
        if (!party.TaxId.trimmed().isEmpty() && party.CountryCode.trimmed().isEmpty())
            party.CountryCode = QStringLiteral("PL");
        d.Parties.append(party);
    }
}

TKrJpkData TKrJpkGenerator::Collect(const TCompany& ACompany, qint32 AYearId)
{
    TKrJpkData d;
    ReadHead(d, ACompany, AYearId);
    TKrDocumentFilter filter = InitKrDocumentFilter(AYearId);
    // The filter is wide so that documents still in the buffer come back too: their count makes
    // Check report an error. Approved documents of period 0 are neither kept nor counted.
    filter.PeriodNumber = -1;
    filter.JournalId = 0;
    filter.State = ksfAll;
    for (const TKrDocumentRow& row : FJournals->GetDocuments(ACompany.Id, filter)) {
        if (!row.IsApproved())
            ++d.BufferCount;
        else if (row.PeriodNumber != 0)
            d.Documents.append(row);
    }
    std::stable_sort(d.Documents.begin(), d.Documents.end(),
                     [](const TKrDocumentRow& A, const TKrDocumentRow& B) { return A.JournalLp < B.JournalLp; });
    d.Lines = FJournals->GetJournalReport(AYearId, 1, 99, true, 0).Lines;
    d.DocumentCount = static_cast<int>(d.Documents.size());
    for (const TKrDocumentRow& doc : d.Documents)
        if (doc.DocumentKind.trimmed().isEmpty())
            ++d.WithoutKindCount;
    for (const TKrJournalLine& l : d.Lines)
        (l.Side == ksDebit ? d.LineDebit : d.LineCredit) += l.Amount;
    QList<qint32> contractors;
    // The set only tells whether an id was met; the list keeps the order of first appearance, so
    // documents with contractors 7, 3, 7 and 0 give 7, 3.
    QSet<qint32> seen;
    for (const TKrDocumentRow& doc : d.Documents)
        if (doc.ContractorId != 0 && !seen.contains(doc.ContractorId)) {
            seen.insert(doc.ContractorId);
            contractors.append(doc.ContractorId);
        }
    AddParties(d, contractors);
    return d;
}

// Gives null when a second connection cannot be used, and CollectHead then works on one. The
// snapshot shows the last commit, so what AMain has written in its still open transaction is not
// seen here.
std::unique_ptr<TKrJpkBesideReads> TKrJpkBesideReads::Open(TDbConnection& AMain)
{
    const QString file = AMain.Database();
    // An in-memory database, or one without a file name, belongs to its connection: a second
    // connection would get an empty one of its own.
    if (!AMain.IsSQLite() || !AMain.InTransaction() || file.isEmpty() || file == QLatin1String(":memory:") || file.startsWith(QLatin1String("file:")))
        return nullptr;
    sqlite3* const main = static_cast<sqlite3*>(AMain.NativeHandle());
    // Only the holder of the write lock: a reader's transaction could see an older state than a new one.
    if (!main || sqlite3_txn_state(main, "main") != SQLITE_TXN_WRITE)
        return nullptr;
    {
        TDbQuery mode(AMain, QStringLiteral("PRAGMA journal_mode"));
        mode.Open();
        // In another journal mode a second reader would wait for the store's commit.
        if (mode.Eof() || mode.Fields(0).AsString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return nullptr;
    }
    std::unique_ptr<TKrJpkBesideReads> r(new TKrJpkBesideReads);
    r->FConnection = std::make_unique<TDbConnection>(AMain.ProviderName());
    r->FConnection->SetDatabase(file);
    r->FConnection->SetPassword(AMain.Password());
    QStringList options = AMain.SpecificOptions();
    // The second connection is there to read an existing file, not to create one.
    options.removeIf([](const QString& AOption) { return AOption.startsWith(QLatin1String("SQLite.ForceCreateDatabase"), Qt::CaseInsensitive); });
    r->FConnection->SetSpecificOptions(options);
    try {
        r->FConnection->Open();
        // BEGIN alone takes no snapshot: the first read does, while the window's connection still holds the lock.
        r->FConnection->ExecSQL(QStringLiteral("BEGIN"));
        TDbQuery pin(*r->FConnection, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        pin.Open();
    } catch (const EDatabaseError&) {
        return nullptr;
    }
    // Each repository is built on the one before it, so the destructor releases them in the
    // opposite order, ahead of the connection.
    r->FCompanies = std::make_unique<TCompanyRepository>(r->FConnection.get());
    r->FCore = std::make_unique<TKrRepository>(r->FConnection.get(), r->FCompanies.get());
    r->FJournal = std::make_unique<TKrJournalRepository>(r->FCore.get());
    return r;
}

TKrJpkBesideReads::~TKrJpkBesideReads()
{
    FJournal.reset();
    FCore.reset();
    FCompanies.reset();
    try {
        if (FConnection && FConnection->InTransaction())
            FConnection->ExecSQL(QStringLiteral("ROLLBACK"));
    } catch (const EDatabaseError&) {
        // closing ends the read anyway
    }
}

TKrJpkData TKrJpkGenerator::CollectHead(const TCompany& ACompany, qint32 AYearId, TKrJpkBesideReads* ABeside)
{
    TKrJpkData d;
    QList<qint32> contractors;
    TKrJournalRepository::TKrJpkJournalSummary summary;
    if (ABeside) {
        std::exception_ptr besideFailed;
        // The thread writes only contractors, summary and besideFailed and reads through its own
        // connection, while the calling thread fills d on the main one. An exception leaving the
        // thread function would end the program, so it is carried over in besideFailed.
        std::thread beside([&] {
            try {
                contractors = ABeside->Journal().JpkContractorIds(ACompany.Id, AYearId);
                summary = ABeside->Journal().JpkJournalSummary(ACompany.Id, AYearId);
            } catch (...) {
                besideFailed = std::current_exception();
            }
        });
        {
            // Joins also when ReadHead throws: destroying a std::thread that is still joinable
            // terminates the program. In that case the caller gets the exception of ReadHead, and
            // one from the thread is dropped.
            const auto join = qScopeGuard([&] { beside.join(); });
            ReadHead(d, ACompany, AYearId);
        }
        if (besideFailed)
            std::rethrow_exception(besideFailed);
    } else {
        ReadHead(d, ACompany, AYearId);
        contractors = FJournals->JpkContractorIds(ACompany.Id, AYearId);
        summary = FJournals->JpkJournalSummary(ACompany.Id, AYearId);
    }
    AddParties(d, contractors);
    d.DocumentCount = summary.Documents;
    d.WithoutKindCount = summary.WithoutKind;
    d.BufferCount = summary.Buffer;
    d.LineDebit = summary.Debit;
    d.LineCredit = summary.Credit;
    return d;
}

TKrJpkIssues TKrJpkGenerator::Check(const TKrJpkData& AData, const TKrJpkFile& AFile)
{
    TKrJpkIssues issues;
    if (AData.DocumentCount == 0)
        KrJpkAddError(issues, QString::fromUtf8("Brak zatwierdzonych dokumentów roku - dziennik pliku JPK_KR_PD musi mieć co najmniej jeden zapis."));
    if (AData.BufferCount > 0)
        KrJpkAddError(issues, Format(QString::fromUtf8("Dokumenty w buforze: %d - zatwierdź je albo usuń przed utworzeniem pliku JPK_KR_PD."),
                                     AData.BufferCount));
    const TKrUnitType unit = AData.Year.UnitType;
    for (const TKrTurnover& t : AData.Turnovers) {
        const QString prefix = Format(QStringLiteral("Konto %s %s"), t.AccountNumber, t.AccountName);
        // S_12_1 is required on every account of the sheet, while S_12_2 and S_12_3 below may be
        // empty and are validated only when filled.
        if (t.MarkerS12_1.trimmed().isEmpty()) {
            KrJpkAddError(issues, prefix + QStringLiteral(": brak znacznika S_12_1 (plan kont)."));
        } else {
            const QString problem = ValidateMarker(kmfS12_1, unit, t.MarkerS12_1);
            if (!problem.isEmpty())
                KrJpkAddError(issues, prefix + QStringLiteral(": ") + problem);
        }
        for (const auto& [field, marker] : {std::pair{kmfS12_2, t.MarkerS12_2}, std::pair{kmfS12_3, t.MarkerS12_3}}) {
            if (marker.trimmed().isEmpty())
                continue;
            const QString problem = ValidateMarker(field, unit, marker);
            if (!problem.isEmpty())
                KrJpkAddError(issues, prefix + QStringLiteral(": ") + problem);
        }
    }
    const Currency debit = AData.LineDebit, credit = AData.LineCredit;
    if (debit != credit)
        KrJpkAddError(issues, Format(QString::fromUtf8("Zapisy dziennika: Wn %s, Ma %s - sumy stron niezgodne."), FormatAmount(debit),
                                     FormatAmount(credit)));
    // Compares the journal with the account turnovers, each side on its own: with journal sums of
    // 1000 and 1000 but 1000 and 900 on the sheet, the check above passes and this one reports the
    // credit side.
    Currency zoisDebit, zoisCredit;
    for (const TKrTurnover& t : AData.Turnovers) {
        zoisDebit += t.CumulativeDebit;
        zoisCredit += t.CumulativeCredit;
    }
    if (zoisDebit != debit || zoisCredit != credit)
        KrJpkAddError(issues, Format(QString::fromUtf8("Obroty dziennika (Wn %s, Ma %s) niezgodne z obrotami ZOiS (Wn %s, Ma %s)."),
                                     FormatAmount(debit), FormatAmount(credit), FormatAmount(zoisDebit), FormatAmount(zoisCredit)));
    // Without the directory no party has a tax number, so one warning stands for them all; with
    // it, each party lacking a number is named.
    if (!AData.Parties.isEmpty() && !AData.PartiesAdapter) {
        KrJpkAddWarning(issues, QString::fromUtf8("Program nie przekazał kartoteki kontrahentów - kody kontrahentów to ich identyfikatory, "
                                                  "bez numerów identyfikacji podatkowej."));
    } else {
        for (const TKrJpkParty& p : AData.Parties)
            if (p.TaxId.trimmed().isEmpty())
                KrJpkAddWarning(issues, Format(QString::fromUtf8("Kontrahent %s %s: brak numeru identyfikacji podatkowej (T_3)."), p.Code, p.Name));
    }
    KrJpkCheckSubject(AData.Company, AFile.Data, issues);
    const int withoutKind = AData.WithoutKindCount;
    if (withoutKind > 0)
        KrJpkAddWarning(issues, Format(QString::fromUtf8("Dokumenty bez rodzaju dowodu: %d - w pliku (D_5) skrót dziennika."), withoutKind));
    return issues;
}

TKrJpkRpd TKrJpkGenerator::RpdFromBooks(const TKrJpkData& AData)
{
    TKrJpkRpd k{};
    for (const TKrTurnover& t : AData.Turnovers) {
        // The third character of a PD marker picks the amount, 1 to 6, kept at index 0 to 5; other
        // accounts are left out. PD1 to PD3 add credit less debit, PD4 to PD6 debit less credit:
        // an account marked pd2 with debit 100 and credit 1500 adds 1400 at index 1, and one
        // marked PD5 with debit 800 and credit 50 adds 750 at index 4.
        const QString marker = t.MarkerS12_3.trimmed().toUpper();
        if (marker.size() < 3 || !marker.startsWith(QStringLiteral("PD")) || marker[2] < u'1' || marker[2] > u'6')
            continue;
        const int d = marker[2].unicode() - u'0';
        k[static_cast<std::size_t>(d - 1)] += d <= 3 ? t.CumulativeCredit - t.CumulativeDebit : t.CumulativeDebit - t.CumulativeCredit;
    }
    return k;
}

TKrJpkRpd TKrJpkGenerator::Rpd(const TKrJpkData& AData, const TKrJpkFile& AFile)
{
    TKrJpkRpd k = RpdFromBooks(AData);
    // A value stored with the file replaces the amount from the books and is not added to it: 1400
    // from the books and 1350 stored as RPD.K_2 give 1350. The books fill only 1 to 6, so 7 and 8
    // stay zero unless the file's data has them.
    for (int n = 1; n <= 8; ++n) {
        const QString key = QStringLiteral("RPD.K_") + QString::number(n);
        if (KrJpkHasValue(AFile.Data, key))
            k[static_cast<std::size_t>(n - 1)] = KrJpkGetAmount(AFile.Data, key);
    }
    return k;
}
