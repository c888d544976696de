/*
 * Checks a single contractor through the handlers a window would call, and the class functions
 * that turn registry answers into contractor fields and texts. A handler changes the contractor
 * passed to it and reports through a message and a status kind instead of throwing. A VAT check
 * reads the local white-list file first and turns to the API when the file lacks the NIP, while an
 * EU VAT number goes to VIES. The tests confirm this route by counting requests to the fake
 * servers and rows in the history table.
 */
#include "ContractorRegistryTestSupport.h"

#include "platform/rtl/WorkCancel.h"

#include <QRegularExpression>
#include <exception>
#include <thread>

namespace {

using ContractorRegistryTest = TContractorRegistryTest;

TEST_F(ContractorRegistryTest, QueriesGoThroughTheHostsRunnerWhichCanStopThem)
{
    const QString nip = QStringLiteral("1234563218");
    Vies.AddNumber(QStringLiteral("PL"), nip, QStringLiteral("Firma"), QStringLiteral("Polna 1"));
    TContractor c = AddContractor(nip);
    QStringList steps;
    bool otherThread = false;
    TWorkCancelToken token;
    // The window's runner in small: the query on a thread of its own, under the token.
    Registry->QueryRunner = [&](const QString& AStep, const std::function<void()>& AQuery) {
        steps << AStep;
        std::exception_ptr error;
        const auto caller = std::this_thread::get_id();
        std::thread worker([&] {
            // Written by the worker and read after the join, so a plain bool is enough.
            otherThread = std::this_thread::get_id() != caller;
            // Opened inside the worker, around the query itself, so that the token applies on the
            // thread where the query runs.
            TWorkCancelScope scope(token);
            try {
                AQuery();
            } catch (...) {
                error = std::current_exception();
            }
        });
        worker.join();
        // Rethrown on the caller's thread, where the registry turns it into a message; swallowed
        // here, a cancelled query would look like a finished one.
        if (error)
            std::rethrow_exception(error);
    };
    QString message;
    // Starts with the opposite of the expected result, so the test fails if the handler leaves it
    // unset.
    TStatusKind kind = TStatusKind::skError;
    Registry->CheckVies(nullptr, c, message, kind);
    EXPECT_EQ(kind, TStatusKind::skSuccess) << message.toStdString();
    EXPECT_EQ(steps, QStringList{QStringLiteral("Sprawdzanie numeru PL1234563218 w VIES...")});
    EXPECT_TRUE(otherThread);

    // Cancelled before the second query starts. The handler must then report the cancellation as
    // an error and keep the VIES date from the first check.
    token.Cancel();
    const TContractor before = c;
    Registry->CheckVies(nullptr, c, message, kind);
    EXPECT_EQ(message, TContractorRegistry::QueryCancelledMessage());
    EXPECT_EQ(kind, TStatusKind::skError);
    EXPECT_EQ(c.ViesDate, before.ViesDate);
}

TEST_F(ContractorRegistryTest, VatCheckFromTodaysStoreAsksNobody)
{
    // The store holds the NIP together with the account, and the contractor has its account typed
    // with spaces, so the two must be compared without formatting.
    WriteStore({{QStringLiteral("1234563218"), Account}});
    TContractor c = AddContractor(QStringLiteral("1234563218"), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    QString message;
    TStatusKind kind = TStatusKind::skError;
    Registry->CheckVat(nullptr, c, message, kind);

    EXPECT_EQ(RequestsToFakes(), 0);
    EXPECT_EQ(kind, TStatusKind::skSuccess) << message.toStdString();
    ASSERT_EQ(c.BankAccounts.size(), 1);
    EXPECT_EQ(c.BankAccounts[0].WhiteListStatus, TWhiteListStatus::wlListed);
    // The account keeps a reference to the file's date and number as evidence, in place of the
    // request id an API answer would give.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Plik płaski \\d{4}-\\d{2}-\\d{2} nr \\d+$")).match(c.BankAccounts[0].WhiteListRequestId).hasMatch())
        << c.BankAccounts[0].WhiteListRequestId.toStdString();
    EXPECT_EQ(c.VatStatus, TVatStatus::vsActive);
    EXPECT_EQ(c.VatStatusDate, Clock);
    EXPECT_TRUE(message.startsWith(QStringLiteral("NIP 123-456-32-18: ")));
    EXPECT_TRUE(message.contains(QStringLiteral("(biała lista - plik płaski MF z dnia 2026-12-17).")));
    EXPECT_TRUE(message.contains(QStringLiteral("Rachunki w wykazie: 1 z 1."))) << message.toStdString();
    // One check leaves two records, one for the VAT status and one for the account, both with
    // source 2 as the next two counts show.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE zrodlo = 2 AND status_vat IS NOT NULL")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE zrodlo = 2 AND rachunek IS NOT NULL")), 1);
    EXPECT_EQ(WhiteListRepository->CheckCount(), 1) << "the listed account is the evidence: no check of the NIP alone";

}

TEST_F(ContractorRegistryTest, StoreWithoutTheNipFallsBackToTheApi)
{
    // The store exists but holds another NIP. The file alone cannot settle the VAT status then, so
    // one API request follows.
    const QString nip = RegistryTestNip(1);
    WriteStore({{QStringLiteral("1234563218"), Account}});
    WhiteList.AddSubject(TFakeWhiteListServer::Subject(nip, QStringLiteral("Firma API"), QStringLiteral("Czynny"), {Account}));
    TContractor c = AddContractor(nip, Account);
    QString message;
    TStatusKind kind = TStatusKind::skSuccess;
    Registry->CheckVat(nullptr, c, message, kind);
    EXPECT_EQ(WhiteList.Requests().size(), 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("NIP ") + FormatNipDashed(nip)
                                   + QStringLiteral(": brak na białej liście z pliku płaskiego MF z dnia 2026-12-17 - żaden z rachunków "
                                                    "nie jest na wykazie. Rachunki w wykazie: 0 z 1. Status z Wykazu VAT (API): ")))
        << message.toStdString();
    // A warning although the API finds the taxpayer active, because its account is not listed in
    // the file.
    EXPECT_EQ(kind, TStatusKind::skWarning);
    // The two sources are combined: the VAT status comes from the API and the account status from
    // the file, even though the API lists that account.
    EXPECT_EQ(c.VatStatus, TVatStatus::vsActive);
    EXPECT_EQ(c.BankAccounts[0].WhiteListStatus, TWhiteListStatus::wlNotListed) << "accounts keep the file's answer";

    // The API failing: the file's text, no change of the VAT status, the error.
    WhiteList.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        return TFakeRegistryServer::TextReply(500, "Internal Server Error", "text/plain", "awaria");
    });
    // This contractor has no account, so the message differs: a taxpayer without accounts does not
    // appear in the file, and absence proves nothing about its status.
    TContractor other = AddContractor(RegistryTestNip(2));
    Registry->CheckVat(nullptr, other, message, kind);
    EXPECT_EQ(kind, TStatusKind::skWarning);
    EXPECT_TRUE(message.contains(QStringLiteral("podatnik bez rachunków nie występuje na wykazie"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral(" Status VAT bez zmian.")));
    EXPECT_TRUE(message.endsWith(QStringLiteral(" Status VAT bez zmian. Wykaz VAT: Wykaz podatników VAT (MF): błąd HTTP 500 (Internal Server Error)."))) << message.toStdString();
    // Neither source gave an answer, so the status must stay unchecked instead of becoming "not
    // registered".
    EXPECT_EQ(other.VatStatus, TVatStatus::vsNotChecked);
}

TEST_F(ContractorRegistryTest, RegonAndViesHandlers)
{
    const QString nip = RegistryTestNip(3);
    // The name has surplus blanks, which must come out as single spaces, and the closing date
    // turns an otherwise good result into a warning.
    Regon.AddEntity({{QStringLiteral("Regon"), QStringLiteral("123456785")},
                     {QStringLiteral("Nip"), nip},
                     {QStringLiteral("Nazwa"), QStringLiteral("  ZAKŁAD   USŁUG  ")},
                     {QStringLiteral("Ulica"), QStringLiteral("ul. Długa")},
                     {QStringLiteral("NrNieruchomosci"), QStringLiteral("5")},
                     {QStringLiteral("KodPocztowy"), QStringLiteral("00-950")},
                     {QStringLiteral("Miejscowosc"), QStringLiteral("Warszawa")},
                     {QStringLiteral("DataZakonczeniaDzialalnosci"), QStringLiteral("2025-03-31")}});
    TContractor c = AddContractor(nip);
    QString message;
    TStatusKind kind = TStatusKind::skError;
    Registry->FetchRegon(nullptr, c, message, kind);
    EXPECT_EQ(message, QStringLiteral("Pobrano dane z rejestru REGON: ZAKŁAD USŁUG. Podmiot zakończył działalność 31.03.2025."));
    EXPECT_EQ(kind, TStatusKind::skWarning);
    EXPECT_EQ(c.Regon, QStringLiteral("123456785"));
    EXPECT_EQ(c.Source, TContractorSource::csRegistry);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie")), 0) << "REGON alone records nothing";

    // A copy of the contractor with a German number, used to show how the same handlers treat an
    // identifier that is not a NIP.
    TContractor eu = c;
    eu.TaxIdType = TTaxIdType::tiEuVat;
    eu.TaxIdCountry = QStringLiteral("DE");
    eu.TaxId = QStringLiteral("123456789");
    Vies.AddNumber(QStringLiteral("DE"), QStringLiteral("123456789"), QStringLiteral("Muster GmbH"), QStringLiteral("Hauptstr. 1\r\nBerlin"));
    Registry->FetchRegon(nullptr, eu, message, kind);
    // Refused by identifier type, with a message and an error kind, since REGON can be asked for a
    // NIP alone.
    EXPECT_EQ(message, QStringLiteral("Dane z rejestrów REGON i Wykazu podatników VAT można pobrać tylko dla NIP."));
    EXPECT_EQ(kind, TStatusKind::skError);
    // For an EU number the VAT check asks VIES, and a valid answer sets the VAT status as well.
    Registry->CheckVat(nullptr, eu, message, kind);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Numer DE123456789 jest ważny w VIES (numer konsultacji WAPI"))) << message.toStdString();
    EXPECT_EQ(kind, TStatusKind::skSuccess);
    EXPECT_EQ(eu.VatStatus, TVatStatus::vsActive);

    // This NIP was never added to the fake VIES, so the answer is negative. The date is still set,
    // because it records that the question was answered, not that the number is active.
    Registry->CheckVies(nullptr, c, message, kind);
    EXPECT_TRUE(message.startsWith(QStringLiteral("NIP ") + FormatNipDashed(nip) + QStringLiteral(" nie jest aktywny w VIES")));
    EXPECT_EQ(kind, TStatusKind::skWarning);
    EXPECT_GT(c.ViesDate, 0);
    // Two VIES records: one from the VAT check of the German number and one from the direct VIES
    // check of the NIP.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE zrodlo = 3")), 2);
}

TEST_F(ContractorRegistryTest, ClassFunctionsApplyAnswers)
{
    TCeidgEntry entry;
    // An entry that was not found gives no risk text; the warnings appear once Found is set.
    EXPECT_EQ(TContractorRegistry::CeidgRiskText(entry), QString());
    entry.Found = true;
    entry.NipRevoked = true;
    entry.Bans.append(TCeidgBan());
    EXPECT_EQ(TContractorRegistry::CeidgRiskText(entry),
              QStringLiteral("CEIDG - uwaga: NIP uchylony; zakaz. Sprawdź kontrahenta przed transakcją."));

    QString l1, l2;
    TContractorRegistry::SplitAddress(QStringLiteral("  ul. Polna   1 "), l1, l2);
    EXPECT_EQ(l1, QStringLiteral("ul. Polna 1"));
    EXPECT_TRUE(l2.isEmpty());
    // The split is made at the first comma, so the second one stays in the other line. Without a
    // comma the whole text goes to the first line and the second is cleared.
    TContractorRegistry::SplitAddress(QStringLiteral("ul. Polna 1, 00-001 Warszawa, Polska"), l1, l2);
    EXPECT_EQ(l1, QStringLiteral("ul. Polna 1"));
    EXPECT_EQ(l2, QStringLiteral("00-001 Warszawa, Polska"));
    // VIES prefixes are not always country codes: XI becomes GB and EL becomes GR, others are only
    // trimmed and put in capitals.
    EXPECT_EQ(TContractorRegistry::AddressCountry(QStringLiteral(" xi ")), QStringLiteral("GB"));
    EXPECT_EQ(TContractorRegistry::AddressCountry(QStringLiteral("el")), QStringLiteral("GR"));
    EXPECT_EQ(TContractorRegistry::AddressCountry(QStringLiteral("de")), QStringLiteral("DE"));

    TContractor full = AddContractor(QStringLiteral("1234563218"));
    full.Regon = QStringLiteral("123456785");
    // A lookup built by hand whose REGON data contradict the contractor, to show what is kept when
    // overwriting is not asked for.
    TNipLookup lookup;
    lookup.Nip = QStringLiteral("1234563218");
    lookup.RegonChecked = true;
    TRegonEntity entity;
    entity.Regon = QStringLiteral("999999999");
    entity.Name = QStringLiteral("Inna nazwa");
    entity.Address.City = QStringLiteral("Kraków");
    lookup.RegonEntities.append(entity);
    lookup.VatChecked = true;
    lookup.Vat.Found = true;
    lookup.Vat.Status = TVatListStatus::vlsExempt;
    lookup.Vat.RequestId = QStringLiteral("Ab-123");
    EXPECT_EQ(TContractorRegistry::ApplyLookup(full, lookup, false, false, Clock),
              QStringLiteral("dane w REGON zgodne, ") + VatListStatusText(TVatListStatus::vlsExempt));
    // The contractor already had a REGON number, so the different one from the lookup is not
    // taken, while the VAT part of the same lookup is applied.
    EXPECT_EQ(full.Regon, QStringLiteral("123456785"));
    EXPECT_EQ(full.VatStatus, TVatStatus::vsExempt);
    EXPECT_EQ(full.VatRequestId, QStringLiteral("Ab-123"));
    TContractor known = full;
    known.VatStatus = TVatStatus::vsActive;
    // The lookup still says exempt, yet the status set before the call must survive.
    TContractorRegistry::ApplyLookup(known, lookup, true, true, Clock);
    EXPECT_EQ(known.VatStatus, TVatStatus::vsActive) << "a status known from the file stays";
}

} // namespace
