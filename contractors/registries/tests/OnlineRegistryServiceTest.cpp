/*
 * Tests the service that asks REGON, the VAT white list, VIES and CEIDG on behalf of the program,
 * with each registry played by a loopback fake. The fixture writes the fakes' addresses into the
 * host settings, copies their key and token into shared credentials and fixes the clock. Each test
 * then loads the fakes with data or overrides their replies, calls the service, and compares three
 * things: the result or error text, the requests that reached the fakes, and the log. Credentials
 * and overrides may change between two calls of one test, so the order of the steps matters.
 */
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/registries/uRegistryHosts.h"
#include "contractors/registries/uViesClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/testing/MessageOf.h"

#include <QJsonArray>
#include <atomic>
#include <thread>

namespace {

// Forty-five different valid NIPs.
QStringList ServiceTestNips()
{
    // Forty-five fills neither kind of slice evenly: REGON gets 20, 20 and 5 numbers, the white
    // list 30 and 15. Both registries thus end on a short slice.
    QStringList nips;
    // The loop ends on the length of the list, not on i, because a generated number that is
    // already there is skipped and another has to take its place.
    for (int i = 0; nips.size() < 45; ++i)
        if (!nips.contains(RegistryTestNip(i, QStringLiteral("7"))))
            nips.append(RegistryTestNip(i, QStringLiteral("7")));
    return nips;
}

// Shared with the service and read at each call, so a test can clear the key or blank the token
// after the service has been built.
class TServiceTestCredentials : public IOnlineRegistryCredentials {
public:
    QString Key;
    QString Token;
    QString GusUserKey() override { return Key; }
    QString CeidgToken() override { return Token; }
};

// A white list that answers only the NIPs it is told to.
class TPartialWhiteList : public IVatWhiteListClient {
public:
    QString Skip;
    // A batch has to go through SearchByNips; a query for a single number would show up as this
    // error.
    TVatWhiteListEntry SearchByNip(const QString&, TDateTime) override { throw ERegistryServiceError(QStringLiteral("nie tu")); }
    // The skipped number is left out of the reply without an error, so the list comes back shorter
    // than the one asked for. The caller has to match entries by NIP and not by position.
    TVatWhiteListEntries SearchByNips(const QStringList& ANips, TDateTime ADay) override
    {
        TVatWhiteListEntries entries;
        for (const QString& nip : ANips) {
            if (nip == Skip)
                continue;
            TVatWhiteListEntry e;
            e.Nip = nip;
            e.Found = true;
            e.Status = TVatListStatus::vlsActive;
            e.CheckDate = ADay;
            entries.append(e);
        }
        return entries;
    }
};

class OnlineRegistryServiceTest : public TRegistryTest {
protected:
    void SetUp() override
    {
        TRegistryTest::SetUp();
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhRegon), Regon.Url());
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhVatWhiteList), WhiteList.Root());
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhVies), Vies.Root());
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhCeidg), Ceidg.Root());
        Credentials->Key = Regon.UserKey;
        Credentials->Token = Ceidg.Token;
        // Comes after the host settings and the credentials, so the default clients work against
        // the fakes.
        Service = TOnlineRegistryService::CreateDefault(Credentials);
        Service->Clock = [] { return EncodeDateTime(2026, 12, 17, 15, 30, 0, 0); };
    }

    TFakeRegonServer Regon;
    TFakeWhiteListServer WhiteList;
    TFakeViesServer Vies;
    TFakeCeidgServer Ceidg;
    std::shared_ptr<TServiceTestCredentials> Credentials = std::make_shared<TServiceTestCredentials>();
    std::shared_ptr<TOnlineRegistryService> Service;
    // The two registries of a NIP lookup; CEIDG and VIES have calls of their own.
    const TNipRegistries Both{TNipRegistry::nrRegon, TNipRegistry::nrVat};
};

} // namespace

TEST_F(OnlineRegistryServiceTest, BatchOfFortyFiveIsCutIntoSlicesAndAWrongNipIsAnsweredWithoutAQuery)
{
    const QStringList nips = ServiceTestNips();
    // The entity belongs to the last of the 45 numbers, so finding it proves that the short third
    // slice was sent and its answer put in the right place.
    Regon.AddEntity({{QStringLiteral("Regon"), QStringLiteral("123456785")}, {QStringLiteral("Nip"), nips[44]}, {QStringLiteral("Nazwa"), QStringLiteral("Ostatnia")}});
    WhiteList.AddSubject(TFakeWhiteListServer::Subject(nips[0], QStringLiteral("Pierwsza"), QStringLiteral("Czynny")));
    QStringList input = nips;
    // Raises the check digit by one, with 9 turning into 0. The first nine digits allow a single
    // check digit, so the result is sure to be wrong.
    const QString bad = nips[7].left(9) + QString::number((nips[7].right(1).toInt() + 1) % 10);
    // From here on the results are shifted by one: nips[9] stays at 9, the wrong number stands at
    // 10 and nips[44] lands at 45. The input has 47 items and the result 46, because the repeated
    // number is dropped even though it is written with a prefix and a dash.
    input.insert(10, QStringLiteral("PL ") + bad);
    input.append(QStringLiteral("PL ") + nips[0].left(3) + u'-' + nips[0].mid(3)); // the same NIP again: dropped

    const TNipLookups lookups = Service->LookupNips(input, Both);
    ASSERT_EQ(lookups.size(), 46);
    EXPECT_EQ(lookups[10].Nip, bad);
    EXPECT_EQ(lookups[10].RegonError, QStringLiteral("Nieprawidłowy NIP - bez zapytania do rejestru."));
    EXPECT_EQ(lookups[10].VatError, QStringLiteral("Nieprawidłowy NIP - bez zapytania do rejestru."));
    // A refused number still gets its lookup in the input order, with an error for both registries
    // and neither marked as checked.
    EXPECT_FALSE(lookups[10].RegonChecked || lookups[10].VatChecked);
    EXPECT_EQ(lookups[0].Nip, nips[0]);
    EXPECT_TRUE(lookups[0].VatChecked && lookups[0].Vat.Found);
    EXPECT_EQ(lookups[0].Vat.CheckDate, EncodeDate(2026, 12, 17)) << "today by the clock";
    EXPECT_TRUE(lookups[45].RegonChecked);
    ASSERT_EQ(lookups[45].RegonEntities.size(), 1);
    EXPECT_EQ(lookups[45].RegonEntities[0].Name, QStringLiteral("Ostatnia"));

    QList<int> regonSizes;
    for (const QStringList& search : Regon.SearchedNips()) {
        regonSizes.append(static_cast<int>(search.size()));
        EXPECT_FALSE(search.contains(bad));
    }
    // The wrong number must not take a place in a slice: with it the sizes would be 20, 20, 6 here
    // and 30, 16 for the white list.
    EXPECT_EQ(regonSizes, (QList<int>{20, 20, 5}));
    EXPECT_EQ(Regon.Operations().count(QStringLiteral("Zaloguj")), 3) << "one REGON session per slice";
    QList<int> vatSizes;
    for (const QStringList& request : WhiteList.RequestedNips()) {
        vatSizes.append(static_cast<int>(request.size()));
        EXPECT_FALSE(request.contains(bad));
    }
    EXPECT_EQ(vatSizes, (QList<int>{30, 15}));
    // No day was passed to LookupNips, so both requests carry the date of the service's clock.
    EXPECT_EQ(WhiteList.RequestedDates(), (QStringList{QStringLiteral("2026-12-17"), QStringLiteral("2026-12-17")}));
    for (const TLoopbackRequest& r : Regon.Requests())
        EXPECT_FALSE(r.Body.contains(bad.toUtf8()));

    const QString log = LogText();
    // One log line for each lookup, the refused number included, and none for the dropped
    // duplicate.
    EXPECT_EQ(log.count(QStringLiteral("(zapytanie zbiorcze)")), 46);
    EXPECT_TRUE(log.contains(QStringLiteral("Dane z rejestrów dla NIP ") + FormatNipWithDashes(bad)
                             + QStringLiteral(" (zapytanie zbiorcze): REGON: Nieprawidłowy NIP - bez zapytania do rejestru. Wykaz VAT: Nieprawidłowy NIP - bez zapytania do rejestru.")));
}

TEST_F(OnlineRegistryServiceTest, AFailedSliceMarksOnlyItsOwnLookups)
{
    const QStringList nips = ServiceTestNips();
    Regon.AddEntity({{QStringLiteral("Regon"), QStringLiteral("1")}, {QStringLiteral("Nip"), nips[0]}, {QStringLiteral("Nazwa"), QStringLiteral("A")}});
    std::atomic<int> searches{0};
    // The left side of the condition keeps logins and other calls out of the count, so the fault
    // hits the second search. An empty optional lets the fake give its normal reply.
    Regon.SetOverride([&](const TLoopbackRequest& ARequest, int) -> std::optional<QByteArray> {
        if (ARequest.Body.contains("DaneSzukajPodmioty</wsa:Action>") && ++searches == 2)
            return TFakeRegonServer::FaultReply(500, "Internal Server Error", QStringLiteral("Awaria"));
        return std::nullopt;
    });
    auto partial = std::make_shared<TPartialWhiteList>();
    partial->Skip = nips[3];
    // Of the clients just the white list is handed in; the REGON searches still reach the fake
    // through the host settings. The day is passed to the call, so this service needs no clock.
    TOnlineRegistryService service(nullptr, partial, nullptr, Credentials);
    const TNipLookups lookups = service.LookupNips(nips, Both, EncodeDate(2026, 1, 5));
    ASSERT_EQ(lookups.size(), 45);
    EXPECT_EQ(lookups[0].RegonEntities.size(), 1) << "the first slice keeps its entities";
    for (int i = 0; i < 45; ++i) {
        // The second slice covers the indexes 20 to 39. Lookups from 40 on must be checked again,
        // which shows that the batch goes on after a failed slice.
        EXPECT_EQ(lookups[i].RegonError.isEmpty(), i < 20 || i >= 40) << i;
        EXPECT_EQ(lookups[i].RegonChecked, i < 20 || i >= 40) << i;
    }
    EXPECT_EQ(lookups[25].RegonError, QStringLiteral("Usługa REGON (GUS BIR) zwróciła błąd 500 (Internal Server Error): Awaria"));
    // The slice as a whole succeeded, so the missing number alone gets an error and its neighbour
    // at index 4 stays checked.
    EXPECT_EQ(lookups[3].VatError, QStringLiteral("Wykaz VAT nie zwrócił wyniku dla tego numeru."));
    EXPECT_TRUE(lookups[4].VatChecked);
    EXPECT_EQ(lookups[4].Vat.CheckDate, EncodeDate(2026, 1, 5));
}

TEST_F(OnlineRegistryServiceTest, SingleLookupRaisesOnlyWhenNobodyAnswered)
{
    const QString nip = RegistryTestNip(1, QStringLiteral("7"));
    // The number is wrong here too, but the empty choice of registries is reported first.
    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->LookupNip(QStringLiteral("123"), {}); }), QStringLiteral("Nie wybrano rejestru do sprawdzenia."));
    // The weighted sum of the digits of 1234567890 is 230, which leaves 10 when divided by 11, and
    // 10 can't be a check digit. The message quotes the number without the blanks around it.
    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->LookupNip(QStringLiteral(" 1234567890 "), Both); }),
              QStringLiteral("Nieprawidłowy NIP \"1234567890\" - sprawdź numer przed zapytaniem do rejestru."));
    EXPECT_TRUE(Regon.Requests().isEmpty() && WhiteList.Requests().isEmpty());

    // REGON without a key fails, the white list answers: a lookup, logged as a warning.
    Credentials->Key.clear();
    const TNipLookup lookup = Service->LookupNip(nip, Both);
    EXPECT_FALSE(lookup.RegonChecked);
    EXPECT_TRUE(lookup.RegonError.endsWith(QStringLiteral("administrator wpisuje go w „Parametrach programu” na stronie „Rejestry”.")))
        << lookup.RegonError.toStdString();
    EXPECT_TRUE(lookup.VatChecked);
    // The missing key is noticed before anything is sent, not even a login.
    EXPECT_TRUE(Regon.Requests().isEmpty());
    EXPECT_TRUE(LogText().contains(QStringLiteral("OSTRZEŻENIE")));

    // REGON still has no key, so with the white list down as well nobody answers. The lookup now
    // ends in an exception that joins both reasons, REGON first, and the log gets an error in
    // place of a warning.
    WhiteList.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        return TFakeRegistryServer::TextReply(503, "Service Unavailable", "text/html", "<html/>");
    });
    const QString message = MessageOf<EOnlineRegistryError>([&] { Service->LookupNip(nip, Both); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("REGON: Nie podano klucza użytkownika")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("Wykaz VAT: Wykaz podatników VAT (MF): błąd HTTP 503 (Service Unavailable).")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("BŁĄD")));
}

TEST_F(OnlineRegistryServiceTest, CeidgCarriesTheTokenButNeverLogsIt)
{
    const QString nip = QStringLiteral("1234563218");
    Ceidg.Token = QStringLiteral("tajny-token-12345");
    // The credentials hold a copy taken in SetUp, so they must be given the new token by hand to
    // agree with the fake.
    Credentials->Token = Ceidg.Token;
    // Done when: 400 with the wrong-NIP code (the fake refuses this NIP as if it were wrong).
    Ceidg.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        return TFakeRegistryServer::JsonReply(400, "Bad Request", {{QStringLiteral("code"), QStringLiteral("NIEPOPRAWNY_NUMER_NIP")}});
    });
    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->LookupCeidg(nip); }),
              QStringLiteral("CEIDG (Hurtownia Danych CEIDG): nieprawidłowy numer NIP (NIEPOPRAWNY_NUMER_NIP)."));
    // A refusal of the number is final: one request and no repeat. The header proves that the
    // token did go out, without which its absence from the log would mean little.
    ASSERT_EQ(Ceidg.Requests().size(), 1);
    EXPECT_EQ(Ceidg.Requests()[0].Header("Authorization"), QByteArray("Bearer tajny-token-12345"));

    // Takes the override away, so the fake answers from its entries again.
    Ceidg.SetOverride({});
    QJsonObject entry{{QStringLiteral("nazwa"), QStringLiteral("Usługi Jan")}, {QStringLiteral("status"), QStringLiteral("AKTYWNY")},
                      {QStringLiteral("dataRozpoczecia"), QStringLiteral("2015-02-03")},
                      {QStringLiteral("wlasciciel"), QJsonObject{{QStringLiteral("nip"), nip}}}};
    // The second argument ties the entry to a partnership's NIP. The same entry is found by its
    // owner's number and, through LookupCeidgPartners, by that of the partnership.
    Ceidg.AddEntry(entry, QStringLiteral("5260250274"));
    EXPECT_TRUE(Service->LookupCeidg(QStringLiteral("PL1234563218")).Found);
    EXPECT_EQ(Service->LookupCeidgPartners(QStringLiteral("5260250274")).size(), 1);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("CEIDG dla NIP 123-456-32-18: nieprawidłowy")) || log.contains(QStringLiteral("CEIDG dla NIP 123-456-32-18: CEIDG")));
    EXPECT_TRUE(log.contains(QStringLiteral("CEIDG dla NIP 123-456-32-18: Usługi Jan, działalność aktywna, rozpoczęcie 2015-02-03.")));
    EXPECT_TRUE(log.contains(QStringLiteral("CEIDG - wspólnicy spółki cywilnej NIP 526-025-02-74: 1.")));
    // Looks for the beginning of the token, so a line with the token cut short would be caught
    // too.
    EXPECT_FALSE(log.contains(QStringLiteral("tajny-token"))) << "no log line holds the token";

    // The NIP is checked before the token; blanks are no token; the program parameter may hold it alone.
    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->LookupCeidg(QStringLiteral("1234567890")); }),
              QStringLiteral("Nieprawidłowy NIP \"1234567890\" - sprawdź numer przed zapytaniem do CEIDG."));
    Credentials->Token = QStringLiteral("   ");
    EXPECT_FALSE(Service->CanUseCeidg());
    // With a valid NIP it is now the blank token that stops the call.
    EXPECT_THROW(Service->LookupCeidg(nip), ERegistryServiceError);
    // The fallback steps in because the credentials' token is blank, and its value is trimmed as
    // well.
    Service->CeidgTokenFallback = [] { return QStringLiteral(" z-parametru "); };
    EXPECT_TRUE(Service->CanUseCeidg());
    EXPECT_EQ(Service->CeidgToken(), QStringLiteral("z-parametru"));
}

TEST_F(OnlineRegistryServiceTest, ViesNumbersAreNormalisedAndCheckedBeforeAQuery)
{
    // Registered under EL, the code VIES uses for Greece, while the call below says gr. The
    // country is trimmed, raised to capitals and changed to EL; the number loses its own gr prefix
    // and the dots.
    Vies.AddNumber(QStringLiteral("EL"), QStringLiteral("123456789"), QStringLiteral("Γεια"), QStringLiteral("Αθήνα"));
    const TViesResult greek = Service->CheckVies(QStringLiteral(" gr "), QStringLiteral("gr 123.456.789"), QStringLiteral("PL"), QStringLiteral("1234567890"));
    EXPECT_TRUE(greek.Valid);
    EXPECT_EQ(greek.FullVatNumber(), QStringLiteral("EL123456789"));
    ASSERT_EQ(Vies.Requests().size(), 1);
    EXPECT_EQ(Vies.Requests()[0].Body, QByteArray("{\"countryCode\":\"EL\",\"vatNumber\":\"123456789\"}")) << "a wrong requester NIP is left out";

    // The same number with a valid requester: the lower-case country and the dashed NIP reach VIES
    // as PL and 1234563218.
    Service->CheckVies(QStringLiteral("EL"), QStringLiteral("123456789"), QStringLiteral("pl"), QStringLiteral("PL 123-456-32-18"));
    EXPECT_TRUE(Vies.Requests()[1].Body.contains("\"requesterMemberStateCode\":\"PL\",\"requesterNumber\":\"1234563218\""));
    EXPECT_TRUE(LogText().contains(QStringLiteral("VIES EL123456789: numer ważny (numer konsultacji WAPIAAAAZ000002).")));

    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->CheckVies(QStringLiteral("GB"), QStringLiteral("1"), {}, {}); }),
              QStringLiteral("Kod kraju \"GB\" nie należy do systemu VIES (kraje UE; Grecja = EL, Irlandia Północna = XI)."));
    // After the prefix, the blanks, the dot and the dash are gone no number is left, and that is
    // reported before a query.
    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->CheckVies(QStringLiteral("DE"), QStringLiteral(" DE .- "), {}, {}); }),
              QStringLiteral("Podaj numer VAT do sprawdzenia w VIES."));
    // A Polish number must also pass the NIP check. The message quotes the text as it was typed,
    // prefix included.
    EXPECT_EQ(MessageOf<EOnlineRegistryError>([&] { Service->CheckVies(QStringLiteral("PL"), QStringLiteral("PL 1234567890"), {}, {}); }),
              QStringLiteral("Nieprawidłowy NIP \"PL 1234567890\" - sprawdź numer przed zapytaniem do VIES."));
    // The three refusals above sent nothing; the two requests are those of the valid checks.
    EXPECT_EQ(Vies.Requests().size(), 2);
}

TEST_F(OnlineRegistryServiceTest, FourThreadsCheckViesAtOnce)
{
    for (int i = 0; i < 24; ++i)
        Vies.AddNumber(QStringLiteral("DE"), QString::number(200000000 + i), QStringLiteral("Firma %1").arg(i), QStringLiteral("Adres"));
    // The delay keeps each request open long enough for the threads to overlap, which
    // MaxConcurrent is asked about below.
    Vies.SetDelayMs(10);
    std::atomic<int> wrong{0};
    RunOnThreads(4, [&](int t) {
        // Each thread steps by 4 from its own number, so thread 1 takes 1, 5, 9 and so on up to
        // 21. That makes six numbers a thread and 24 in all, none asked twice. The number is part
        // of the company name, so an answer given to the wrong thread is counted.
        for (int i = t; i < 24; i += 4) {
            try {
                if (Service->CheckVies(QStringLiteral("de"), QStringLiteral("DE") + QString::number(200000000 + i), {}, {}).Name
                    != QStringLiteral("Firma %1").arg(i))
                    ++wrong;
            } catch (const Exception&) {
                // An exception counts as a wrong answer instead of leaving the thread's function.
                ++wrong;
            }
        }
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Vies.Requests().size(), 24);
    EXPECT_GE(Vies.MaxConcurrent(), 2);
    // Without a requester the line ends right after "ważny", so the full stop is part of the
    // search; a line broken up by another thread would not match.
    EXPECT_EQ(LogText().count(QStringLiteral(": numer ważny.")), 24) << "every answer logged whole";
}
