// The outbox on a migrated database: what is prepared and what is skipped, offline issue, the results
// written back, refresh plans, references kept during a run, rights and the reminders.

#include "ksef/outbox/tests/KsefOutboxTestSupport.h"
#include "db/testing/RightsProbe.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QFile>
#include <QProcess>

namespace {

// Builds the answer KSeF would give for one invoice. The description follows the code, so code 450
// gives "Opis 450", the text that later turns up in opis_bledu and in the summary.
TKsefSendResult Result(int AKey, int ACode, const QString& AKsefNumber = {}, const QString& ASession = QStringLiteral("S-1"),
                       const QString& AInvoiceRef = QStringLiteral("E-1"))
{
    TKsefSendResult r;
    r.Key = AKey;
    r.SessionReference = ASession;
    r.InvoiceReference = AInvoiceRef;
    r.Status.Code = ACode;
    r.Status.KsefNumber = AKsefNumber;
    r.Status.Description = QStringLiteral("Opis %1").arg(ACode);
    return r;
}

class InvoiceKsefOutboxTest : public KsefOutboxFixture {
protected:
    // Sends and applies a plan whose results KSeF gave as listed.
    TKsefOutboxResult SendAs(const QList<int>& AIds, const QString& AEnvironment, const QList<TKsefSendResult>& AResults)
    {
        // Apply gets the same plan that PrepareSend returned, since it matches results to the
        // invoices of that plan. Skipped invoices don't show in the returned value, so a test that
        // cares about them calls PrepareSend itself.
        const TKsefOutboxPlan plan = Outbox.PrepareSend(AIds, AEnvironment, QStringLiteral("jan"));
        return Outbox.Apply(plan, AResults, QStringLiteral("jan"));
    }
};

} // namespace

TEST_F(InvoiceKsefOutboxTest, PrepareSendFreezesTheFileAndSkipsWhatMayNotGo)
{
    const int a = IssuedInvoice(EncodeDate(2026, 3, 5));
    const int b = IssuedInvoice(EncodeDate(2026, 3, 6));
    TInvoice draft = NewInvoice(Company, TInvoiceKind::ikVat, EncodeDate(2026, 3, 7));
    Invoices.Save(draft, QStringLiteral("jan"));

    // One id of each kind: an issued invoice, a draft and a number with no invoice behind it. The
    // lower-case "test" and the padded " jan " check that the environment code and the user name
    // are normalised before they are stored.
    TKsefOutboxPlan plan = Outbox.PrepareSend({a, draft.Id, 999}, QStringLiteral("test"), QStringLiteral(" jan "));
    EXPECT_EQ(plan.EnvironmentCode, QStringLiteral("TEST"));
    ASSERT_EQ(plan.Invoices.size(), 1);
    EXPECT_EQ(plan.Invoices[0].Key, a);
    EXPECT_FALSE(plan.Invoices[0].Offline);
    // The draft and the unknown id are both reported rather than dropped silently, in the order in
    // which they were asked for.
    ASSERT_EQ(plan.Skipped.size(), 2);
    EXPECT_TRUE(plan.Skipped[0].endsWith(QStringLiteral(" - wysyła się tylko wystawione faktury."))) << plan.Skipped[0].toStdString();
    const QString file = Outbox.SentXml(a);
    EXPECT_EQ(QString::fromUtf8(plan.Invoices[0].Xml), file);
    // The row is pending (stan 1) and not offline. Its hash is the Base64 of the SHA-256 taken
    // over the UTF-8 bytes of the stored file, so the file and the hash can be checked against
    // each other at any time.
    EXPECT_EQ(Row(a, QStringLiteral("srodowisko, stan, tryb_offline, wyslal, skrot_pliku")),
              QStringLiteral("TEST|1|0|jan|") + KsefBase64Encode(KsefSha256(file.toUtf8())));

    // A second preparation while pending keeps the file and its hash and clears the last attempt.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_ksef SET opis_bledu = 'brak sieci', numer_sesji = 'S-0' WHERE id_faktura = %1").arg(a));
    // The row above now looks like a failed attempt with an error text and a session. Preparing
    // again must clear both, yet hand out the very same file.
    plan = Outbox.PrepareSend({a}, QStringLiteral("TEST"), QStringLiteral("jan"));
    ASSERT_EQ(plan.Invoices.size(), 1);
    EXPECT_EQ(Outbox.SentXml(a), file);
    EXPECT_EQ(Row(a, QStringLiteral("skrot_pliku")), KsefBase64Encode(KsefSha256(file.toUtf8())));
    EXPECT_EQ(Row(a, QStringLiteral("opis_bledu, numer_sesji")), QStringLiteral("NULL|NULL"));

    // Accepted in production: never again anywhere. Accepted in TEST: may go to production.
    SendAs({b}, QStringLiteral("PROD"), {Result(b, 200, QStringLiteral("5265877635-20260306-0000000000AA-01"))});
    SendAs({a}, QStringLiteral("TEST"), {Result(a, 200, QStringLiteral("5265877635-20260305-0000000000BB-02"))});
    const QStringList acceptedInProd{
        Format(QStringLiteral("%s - już przyjęta w KSeF (PROD, numer 5265877635-20260306-0000000000AA-01)."), NumberOf(b))};
    EXPECT_EQ(Outbox.PrepareSend({b}, QStringLiteral("TEST"), QStringLiteral("jan")).Skipped, acceptedInProd);
    // The refusal must not touch the row: it still says PROD and accepted (3), although TEST was
    // asked for.
    EXPECT_EQ(Row(b, QStringLiteral("srodowisko, stan")), QStringLiteral("PROD|3"));
    plan = Outbox.PrepareSend({b, a}, QStringLiteral("PROD"), QStringLiteral("jan"));
    ASSERT_EQ(plan.Invoices.size(), 1);
    EXPECT_EQ(plan.Invoices[0].Key, a);
    EXPECT_EQ(plan.Skipped, acceptedInProd);
    // Moving the invoice from TEST to PROD starts its row afresh: pending again, with the number
    // given by TEST removed so that it can't pass for a production number.
    EXPECT_EQ(Row(a, QStringLiteral("srodowisko, stan, numer_ksef")), QStringLiteral("PROD|1|NULL"));

    // Processing in the same environment waits for its result.
    SendAs({}, QStringLiteral("PROD"), {});
    // The plan prepared for PROD above is still valid, because the run with no invoices changes
    // nothing. Code 100 puts the invoice into processing, and from then on a second send to the
    // same environment is refused.
    Outbox.Apply(plan, {Result(a, 100)}, QStringLiteral("jan"));
    EXPECT_EQ(Outbox.PrepareSend({a}, QStringLiteral("PROD"), QStringLiteral("jan")).Skipped,
              QStringList{Format(QStringLiteral("%s - przetwarzana w KSeF - sprawdź stan."), NumberOf(a))});
}

TEST_F(InvoiceKsefOutboxTest, RejectedOfflineInvoiceGoesOutAsTechnicalCorrection)
{
    // Offline issue needs a valid offline certificate for its environment, so it has to be in
    // place before PrepareOffline is called.
    AddOfflineCertificate(TKsefEnvironment::keProduction);
    const int id = IssuedInvoice(Date());
    Outbox.PrepareOffline(id, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korOffline24, 0);
    // The hash and the file are read before the first send, because they are what the later
    // correction has to point back to.
    const QString rejectedHash = Row(id, QStringLiteral("skrot_pliku"));
    const QString rejectedFile = Outbox.SentXml(id);
    // The first send of an offline invoice is not a correction yet: it is marked offline, carries
    // no earlier hash and uses the frozen file unchanged.
    TKsefOutboxPlan plan = Outbox.PrepareSend({id}, QStringLiteral("PROD"), QStringLiteral("jan"));
    ASSERT_EQ(plan.Invoices.size(), 1);
    EXPECT_TRUE(plan.Invoices[0].Offline);
    EXPECT_TRUE(plan.Invoices[0].HashOfCorrectedInvoice.isEmpty());
    EXPECT_EQ(QString::fromUtf8(plan.Invoices[0].Xml), rejectedFile) << "the file of the printed QR codes goes as it is";
    Outbox.Apply(plan, {Result(id, 450)}, QStringLiteral("jan"));
    // Code 450 is a refusal, so the row goes to rejected (4) and keeps the code. This state is
    // what turns the next preparation into a technical correction.
    EXPECT_EQ(Row(id, QStringLiteral("stan, kod_bledu")), QStringLiteral("4|450"));

    // Round 0 corrects the rejected original. Round 1 runs after that correction was rejected too,
    // and still expects the hash of the first file, so the reference doesn't slide to the latest
    // attempt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        plan = Outbox.PrepareSend({id}, QStringLiteral("PROD"), QStringLiteral("jan"));
        ASSERT_EQ(plan.Invoices.size(), 1);
        EXPECT_TRUE(plan.Invoices[0].Offline);
        EXPECT_EQ(plan.Invoices[0].HashOfCorrectedInvoice, rejectedHash);
        EXPECT_EQ(Row(id, QStringLiteral("skrot_pliku_korygowanego")), rejectedHash);
        Outbox.Apply(plan, {Result(id, 450)}, QStringLiteral("jan"));
    }
    // An offline invoice belongs to its environment.
    EXPECT_EQ(Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("jan")).Skipped,
              QStringList{Format(QStringLiteral("%s - faktura offline wystawiona dla środowiska PROD."), NumberOf(id))});
}

TEST_F(InvoiceKsefOutboxTest, AFileAgainstTheSchemaIsNeitherFrozenNorSent)
{
    // The text of 80 digits makes the generated file break the schema, which is the only thing
    // that should stop this otherwise issued invoice.
    const int id = IssuedInvoice(EncodeDate(2026, 3, 5), QString(80, u'7'));
    const TKsefOutboxPlan plan = Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("jan"));
    EXPECT_TRUE(plan.Invoices.isEmpty());
    ASSERT_EQ(plan.Skipped.size(), 1);
    EXPECT_TRUE(plan.Skipped[0].startsWith(NumberOf(id) + QStringLiteral(" - plik FA(3) niezgodny ze schematem: "))) << plan.Skipped[0].toStdString();
    // Row answers "<brak>" when the invoice has no row. The schema check therefore comes before
    // the write, and a refused file leaves nothing behind that could be sent later.
    EXPECT_EQ(Row(id, QStringLiteral("stan")), QStringLiteral("<brak>"));
}

TEST_F(InvoiceKsefOutboxTest, ApplyWritesEachKindOfResultAndSessionUpoOnce)
{
    // Five invoices, one for each outcome: accepted (200), already accepted earlier (440), in
    // processing (100), rejected (450) and not sent (code 0 with an error text).
    QList<int> ids;
    for (int i = 0; i < 5; ++i)
        ids << IssuedInvoice(EncodeDate(2026, 3, 5 + i));
    const TKsefOutboxPlan plan = Outbox.PrepareSend(ids, QStringLiteral("TEST"), QStringLiteral("jan"));
    // The number is given with a lower-case "aa" on purpose; the row checked below holds "AA", so
    // Apply stores KSeF numbers in upper case.
    TKsefSendResult accepted = Result(ids[0], 200, QStringLiteral("5265877635-20260305-0000000000aa-01"));
    accepted.Upo = QStringLiteral("<UPO/>");
    accepted.Status.AcquisitionDate = EncodeDateTime(2026, 3, 5, 10, 0, 0, 0);
    accepted.SessionUpo = {QStringLiteral("<Strona1/>"), QStringLiteral("<Strona2/>")};
    // A duplicate brings no number of its own. Its number is taken from OriginalKsefNumber, and it
    // counts as accepted because the document is already in KSeF.
    TKsefSendResult duplicate = Result(ids[1], 440);
    duplicate.Status.OriginalKsefNumber = QStringLiteral("5265877635-20260301-0000000000CC-03");
    duplicate.SessionUpo = {QStringLiteral("<Inna/>")}; // the same session: stored once
    // Code 0 with an empty invoice reference and an error text stands for an invoice KSeF did not
    // take in this run.
    TKsefSendResult notTaken = Result(ids[4], 0, {}, QStringLiteral("S-1"), QString());
    notTaken.Error = QStringLiteral("Brak połączenia z KSeF.");
    // This key belongs to no invoice of the plan. Six results go in but the counts below add up to
    // 2 + 1 + 1 + 1 = 5, so a foreign result is ignored even with an accepting code.
    TKsefSendResult foreign = Result(424242, 200, QStringLiteral("X"));

    const TKsefOutboxResult r = Outbox.Apply(plan, {accepted, duplicate, Result(ids[2], 100), Result(ids[3], 450), notTaken, foreign},
                                             QStringLiteral("jan"));
    EXPECT_EQ(r.Accepted, 2);
    EXPECT_EQ(r.Pending, 1);
    EXPECT_EQ(r.Rejected, 1);
    EXPECT_EQ(r.NotSent, 1);
    EXPECT_EQ(r.SessionUpos, 1);
    // Only the rejected and the unsent invoice are named after the totals, each with its reason.
    // The accepted and processing ones appear as numbers alone.
    EXPECT_EQ(r.Summary(), Format(QStringLiteral("KSeF: przyjęte 2, w przetwarzaniu 1 (sprawdź stan później), odrzucone 1, niewysłane 1, "
                                                 "pobrane UPO sesji 1. %s: Opis 450 %s: Brak połączenia z KSeF."),
                                  NumberOf(ids[3]), NumberOf(ids[4])));

    // KSeF gives the acquisition time in UTC and the row keeps local time, so the expected hour is
    // worked out in the zone of the machine running the test. In Warsaw 10:00 UTC on 5 March
    // becomes 11:00.
    const QString localTen = FormatDateTime(QStringLiteral("hh:nn"), DateTimeFromQDateTime(
        QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC).toLocalTime()));
    EXPECT_EQ(Row(ids[0], QStringLiteral("stan, numer_ksef, upo, opis_bledu, kod_bledu")),
              QStringLiteral("3|5265877635-20260305-0000000000AA-01|<UPO/>|NULL|NULL"));
    EXPECT_TRUE(Row(ids[0], QStringLiteral("data_przyjecia")).contains(localTen + u':')) << Row(ids[0], "data_przyjecia").toStdString();
    // The duplicate is in the accepted state (3) but still has a text in opis_bledu, which tells
    // the user where its number came from.
    EXPECT_EQ(Row(ids[1], QStringLiteral("stan, numer_ksef, opis_bledu")),
              QStringLiteral("3|5265877635-20260301-0000000000CC-03|Faktura była już przyjęta w KSeF (numer "
                             "5265877635-20260301-0000000000CC-03)."));
    // Processing (2) keeps both references and the send time, which a later refresh needs to ask
    // KSeF about this invoice.
    EXPECT_EQ(Row(ids[2], QStringLiteral("stan, numer_referencyjny, numer_sesji, data_wyslania IS NOT NULL")), QStringLiteral("2|E-1|S-1|1"));
    EXPECT_EQ(Row(ids[3], QStringLiteral("stan, kod_bledu, opis_bledu")), QStringLiteral("4|450|Opis 450"));
    // The unsent invoice stays pending (1) with no send date, so it can be sent again, and the
    // error text says why it did not go.
    EXPECT_EQ(Row(ids[4], QStringLiteral("stan, opis_bledu, data_wyslania")), QStringLiteral("1|Brak połączenia z KSeF.|NULL"));
    // Both pages come back in page order. The "<Inna/>" page brought by the duplicate is absent,
    // because the first result had already filled session S-1.
    EXPECT_EQ(Outbox.SessionUpo(ids[0]), (QStringList{QStringLiteral("<Strona1/>"), QStringLiteral("<Strona2/>")}));
    EXPECT_EQ(Outbox.Upo(ids[0]), QStringLiteral("<UPO/>"));

    // A session that has a page is never stored again nor asked for.
    EXPECT_EQ(Outbox.Apply({}, {accepted}, QStringLiteral("jan")).SessionUpos, 0);
    // One row is kept per page, so the count is 2 for the single session, and applying the
    // accepted result again has not raised it.
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM faktura_ksef_upo_sesji")), QStringLiteral("2"));
}

TEST_F(InvoiceKsefOutboxTest, RefreshPlanTakesProcessingRowsAndAtMostTwentySessionsWithoutUpo)
{
    QList<int> ids;
    // The dates run from 2 March to 24 March, one invoice a day.
    for (int i = 0; i < 23; ++i)
        ids << IssuedInvoice(EncodeDate(2026, 3, 2) + i);
    const TKsefOutboxPlan sent = Outbox.PrepareSend(ids, QStringLiteral("TEST"), QStringLiteral("jan"));
    QList<TKsefSendResult> results;
    // The first invoice is still processing, in a session of its own, so it needs a full status
    // refresh rather than just a UPO.
    results << Result(ids[0], 100, {}, QStringLiteral("S-A"), QStringLiteral("E-A"));
    // The integer division (i + 1) / 2 pairs the invoices: 1 and 2 give S-1, 21 and 22 give S-11.
    // The counter padded to two digits keeps the KSeF numbers distinct.
    for (int i = 1; i < 23; ++i) // two accepted invoices per session 1..11: 11 sessions
        results << Result(ids[i], 200, QStringLiteral("5265877635-2026030%1-0000000000%2-01").arg(i % 10).arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("S-%1").arg((i + 1) / 2), QStringLiteral("E-%1").arg(i));
    Outbox.Apply(sent, results, QStringLiteral("jan"));
    // Session S-1 gets a stored page, so it must drop out of the plan and leave 11 - 1 = 10
    // sessions to ask for.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_ksef_upo_sesji (id_firma, srodowisko, numer_sesji, strona, upo) "
                                           "VALUES (%1, 'TEST', 'S-1', 1, '<U/>')").arg(Company));

    TKsefOutboxPlan plan = Outbox.PrepareRefresh(QStringLiteral("test"));
    EXPECT_TRUE(plan.Invoices.isEmpty());
    // One item for the processing invoice and one for each session still without a UPO. The two
    // invoices of a session share one item, because a UPO covers the whole session.
    ASSERT_EQ(plan.Refresh.size(), 1 + 10);
    EXPECT_EQ(plan.Refresh[0].InvoiceId, ids[0]);
    // The processing invoice comes first and asks for its status as well, not only for a UPO.
    EXPECT_FALSE(plan.Refresh[0].UpoOnly);
    EXPECT_EQ(plan.Refresh[1].SessionReference, QStringLiteral("S-11")) << "newest first";
    // S-11 holds invoices 21 and 22, and the later one stands for the session.
    EXPECT_EQ(plan.Refresh[1].InvoiceId, ids[22]);
    for (int i = 1; i < plan.Refresh.size(); ++i)
        EXPECT_TRUE(plan.Refresh[i].UpoOnly);

    // 30 more sessions: the plan stops at twenty.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_ksef SET numer_sesji = 'T-' || id WHERE stan = 3"));
    // Each of the 22 accepted rows now has its own session name, and the page stored for S-1
    // matches none of them. The limit applies to these sessions only, so the processing invoice
    // still comes on top of the twenty.
    plan = Outbox.PrepareRefresh(QStringLiteral("TEST"));
    EXPECT_EQ(plan.Refresh.size(), 1 + 20);

    // Results of UPO-only items store the session UPO and leave the invoice's row as it is.
    TKsefSendResult upo = Result(plan.Refresh[1].InvoiceId, 0, {}, plan.Refresh[1].SessionReference, plan.Refresh[1].InvoiceReference);
    // Code 0 goes with a UPO-only item, for which no invoice status was asked. Only the page list
    // carries news.
    upo.SessionUpo = {QStringLiteral("<S/>")};
    const TKsefOutboxResult r = Outbox.Apply(plan, {upo}, QStringLiteral("jan"));
    EXPECT_EQ(r.SessionUpos, 1);
    // The same code 0 that meant "not sent" in an ordinary run must not count as a failure here,
    // nor take the accepted state (3) away from the row.
    EXPECT_EQ(r.NotSent, 0);
    EXPECT_EQ(Row(plan.Refresh[1].InvoiceId, QStringLiteral("stan")), QStringLiteral("3"));
}

TEST_F(InvoiceKsefOutboxTest, ReferencesKeptDuringARunMarkOnlyTheSameFile)
{
    const int a = IssuedInvoice(EncodeDate(2026, 3, 5));
    const int b = IssuedInvoice(EncodeDate(2026, 3, 6));
    // The plan remembers which file was prepared for each invoice, and StoreReference compares
    // that with the row before it writes.
    const TKsefOutboxPlan plan = Outbox.PrepareSend({a, b}, QStringLiteral("TEST"), QStringLiteral("jan"));
    // A session reference alone proves only that the session was opened. It is saved, but the
    // invoice stays pending because KSeF has not confirmed receiving it.
    EXPECT_TRUE(Outbox.StoreReference(plan, {a, QStringLiteral("S-9"), QString()}));
    EXPECT_EQ(Row(a, QStringLiteral("stan, numer_sesji, numer_referencyjny")), QStringLiteral("1|S-9|NULL"));
    // With the invoice reference the row moves to processing and gets its send time. If the run
    // broke off now, the next refresh could still find the invoice, as the plan below shows.
    EXPECT_TRUE(Outbox.StoreReference(plan, {a, QStringLiteral("S-9"), QStringLiteral("E-9")}));
    EXPECT_EQ(Row(a, QStringLiteral("stan, numer_sesji, numer_referencyjny, data_wyslania IS NOT NULL")), QStringLiteral("2|S-9|E-9|1"));
    EXPECT_EQ(Outbox.PrepareRefresh(QStringLiteral("TEST")).Refresh.size(), 1);

    // A row prepared again meanwhile (another file) or already past pending is left alone.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_ksef SET skrot_pliku = 'inny' WHERE id_faktura = %1").arg(b));
    // The stored hash no longer equals the one in the plan, so the reference would belong to a
    // different file. The call returns false instead of throwing.
    EXPECT_FALSE(Outbox.StoreReference(plan, {b, QStringLiteral("S-9"), QStringLiteral("E-10")}));
    // Here the file is the same, but the row has already left the pending state. The first
    // reference, E-9, wins over the later E-11.
    EXPECT_FALSE(Outbox.StoreReference(plan, {a, QStringLiteral("S-9"), QStringLiteral("E-11")}));
    EXPECT_EQ(Row(a, QStringLiteral("numer_referencyjny")), QStringLiteral("E-9"));
    // Apply then writes the final result over it.
    Outbox.Apply(plan, {Result(a, 200, QStringLiteral("5265877635-20260305-0000000000DD-04"), QStringLiteral("S-9"), QStringLiteral("E-9"))},
                 QStringLiteral("jan"));
    // Unlike StoreReference, Apply may write over a row in processing, since it brings the final
    // answer for the same file.
    EXPECT_EQ(Row(a, QStringLiteral("stan")), QStringLiteral("3"));
}

TEST_F(InvoiceKsefOutboxTest, OfflineIssueWithItsDeadlineAndTheEndOfTheOutage)
{
    const std::unique_ptr<TKsefOfflineKey> key = AddOfflineCertificate(TKsefEnvironment::keProduction, true);
    const TDateTime today = Date();
    const int unavailable = IssuedInvoice(today - 1);
    const int failure = IssuedInvoice(today - 1);
    const int offline24 = IssuedInvoice(today);

    // The deadline of an unavailability runs from its end, which is not known yet. The method
    // returns 0 and the row keeps NULL for both the deadline and the end.
    EXPECT_EQ(Outbox.PrepareOffline(unavailable, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korUnavailability, 0), 0);
    EXPECT_EQ(Row(unavailable, QStringLiteral("stan, tryb_offline, termin_wysylki, koniec_awarii, przyczyna_offline")),
              QStringLiteral("1|1|NULL|NULL|2"));
    Outbox.PrepareOffline(failure, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korFailure, 0);
    // The offline24 mode depends on no outage, so its deadline is known at once from the day of
    // issue.
    const TDateTime deadline24 = Outbox.PrepareOffline(offline24, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korOffline24, 0);
    EXPECT_EQ(deadline24, KsefOfflineSendDeadline(TKsefOfflineReason::korOffline24, today, 0));
    // The QR link contains a hash of the file. If a second preparation rebuilt either of them,
    // codes already printed would stop matching the file that is sent.
    const QString frozen = Row(offline24, QStringLiteral("plik_xml, kod_qr_offline"));
    EXPECT_EQ(Outbox.PrepareOffline(offline24, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korOffline24, 0), deadline24);
    EXPECT_EQ(Row(offline24, QStringLiteral("plik_xml, kod_qr_offline")), frozen) << "a second preparation writes nothing";
    // Only the one unavailability invoice is counted: the failure has another reason, and
    // offline24 has its deadline already.
    EXPECT_EQ(Outbox.OfflineWithoutEnd(QStringLiteral("PROD"), TKsefOfflineReason::korUnavailability), 1);

    // The end of an unavailability reaches its invoices only.
    EXPECT_EQ(Outbox.SetOfflineEnd(QStringLiteral("PROD"), TKsefOfflineReason::korUnavailability, today, QStringLiteral("jan")), 1);
    // The last argument is the end day. It was 0 for offline24 above, but for an unavailability it
    // is what fixes the deadline.
    const TDateTime deadline = KsefOfflineSendDeadline(TKsefOfflineReason::korUnavailability, today, today);
    // The dates are read as TDateTime values here, so the comparison doesn't depend on how the
    // database writes dates as text.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT termin_wysylki, koniec_awarii FROM faktura_ksef WHERE id_faktura = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(unavailable);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsDateTime(), deadline);
    EXPECT_EQ(q.Fields(1).AsDateTime(), today);
    // The failure invoice also waits for an end in the same environment, but for another reason,
    // so it must stay without a deadline.
    EXPECT_EQ(Row(failure, QStringLiteral("termin_wysylki, koniec_awarii")), QStringLiteral("NULL|NULL"));
    // Setting the end again finds no invoice still waiting for one. It returns 0 and leaves the
    // existing deadline alone.
    EXPECT_EQ(Outbox.SetOfflineEnd(QStringLiteral("PROD"), TKsefOfflineReason::korUnavailability, today, QStringLiteral("jan")), 0);

    struct Case {
        const char* Name;
        std::function<void()> Call;
        QString Message;
    };
    // Each call has to throw an Exception with exactly the text beside it. The lambdas run only in
    // the loop below, so the invoice of the TEST certificate case is issued at that moment; it
    // fails because the only certificate added is for production.
    const Case cases[] = {
        {"offline24 has no end", [&] { Outbox.SetOfflineEnd(QStringLiteral("PROD"), TKsefOfflineReason::korOffline24, today, QStringLiteral("jan")); },
         QStringLiteral("Termin faktur offline24 nie zależy od końca awarii.")},
        {"end tomorrow", [&] { Outbox.SetOfflineEnd(QStringLiteral("PROD"), TKsefOfflineReason::korFailure, today + 1, QStringLiteral("jan")); },
         Format(QStringLiteral("Koniec awaria KSeF (%s) nie może być w przyszłości - podaj go po ogłoszeniu przez MF."), DateToText(today + 1))},
        {"no end day", [&] { Outbox.SetOfflineEnd(QStringLiteral("PROD"), TKsefOfflineReason::korFailure, 0, QStringLiteral("jan")); },
         QStringLiteral("Podaj dzień zakończenia: awaria KSeF.")},
        {"unknown environment", [&] { Outbox.PrepareOffline(offline24, QStringLiteral("XYZ"), QStringLiteral("jan"), TKsefOfflineReason::korOffline24, 0); },
         QStringLiteral("Nieznane środowisko KSeF: \"XYZ\".")},
        {"total failure", [&] { Outbox.PrepareOffline(offline24, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korTotalFailure, 0); },
         QStringLiteral("Awaria całkowita KSeF - faktura poza KSeF (MarkOutsideKsef), nie tryb offline.")},
        {"offline invoice marked outside", [&] { Outbox.MarkOutsideKsef(offline24, QStringLiteral("jan")); },
         Format(QStringLiteral("%s - wystawiona w trybie offline (kody QR) - wyślij ją do KSeF."), NumberOf(offline24))},
        {"no offline certificate for TEST", [&] { Outbox.PrepareOffline(IssuedInvoice(today), QStringLiteral("TEST"), QStringLiteral("jan"), TKsefOfflineReason::korOffline24, 0); },
         QStringLiteral("Brak ważnego certyfikatu KSeF trybu offline - administrator wystąpi o niego w oknie „Ustawienia KSeF” (przycisk "
                        "„Certyfikat offline”).")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<Exception>(c.Call), c.Message) << c.Name;

    // The QR code II signature verifies with openssl against the certificate.
    const QString url = Row(offline24, QStringLiteral("kod_qr_offline"));
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
    // The link is the signed text, a slash and the signature, so the last slash separates the two.
    const int cut = url.lastIndexOf(u'/');
    const QByteArray signedText = url.mid(8, cut - 8).toUtf8();
    EXPECT_TRUE(signedText.contains("/5265877635/5265877635/"));
    // The signed text ends with the hash of the frozen file in the URL form of Base64, which ties
    // the printed code to exactly that file.
    EXPECT_TRUE(signedText.endsWith(KsefBase64UrlEncode(KsefSha256(Outbox.SentXml(offline24).toUtf8())).toUtf8()));
    // The URL form of Base64 uses "-" and "_" and drops the padding. Both have to be restored: 342
    // characters, for example, get two "=" signs to reach 344, a multiple of four.
    QString sig = url.mid(cut + 1);
    sig.replace(u'-', u'+').replace(u'_', u'/');
    while (sig.size() % 4)
        sig += u'=';
    // The QFile is local, so it is flushed and closed when the lambda returns. That way openssl
    // reads complete files.
    const auto write = [this](const char* AName, const QByteArray& AData) {
        QFile f(Temp.FilePath(QString::fromLatin1(AName)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return f.fileName();
    };
    const QString cert = write("cert.der", CertificateDer);
    const QString data = write("data.txt", signedText);
    const QString signature = write("sig.bin", QByteArray::fromBase64(sig.toLatin1()));
    const QString pub = Temp.FilePath(QStringLiteral("pub.pem"));
    // The public key is taken from the certificate, not from the key object, so the check also
    // proves that the two belong together. It needs openssl on the search path, and is an ASSERT
    // because the verification below can't run without pub.pem.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                                           QStringLiteral("-in"), cert, QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                                                           QStringLiteral("-out"), pub}),
              0);
    // Exit code 0 means the signature is good. The padding (PSS), the digest (SHA-256) and the
    // salt length (32 bytes) must equal those used for signing, or openssl reports a failure for a
    // correct key as well.
    EXPECT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sigopt"), QStringLiteral("rsa_padding_mode:pss"),
                                 QStringLiteral("-sigopt"), QStringLiteral("rsa_pss_saltlen:32"), QStringLiteral("-verify"), pub,
                                 QStringLiteral("-signature"), signature, data}),
              0);
}

TEST_F(InvoiceKsefOutboxTest, OutsideKsefMarkIsOneTransactionAndCanBeUndone)
{
    const int id = IssuedInvoice(EncodeDate(2026, 3, 5));
    // The invoice gets a pending row first, so that the mark has something to remove.
    Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("jan"));
    Outbox.MarkOutsideKsef(id, QStringLiteral(" jan "));
    EXPECT_TRUE(Outbox.IsOutsideKsef(id));
    // Marking the invoice and deleting its pending row go together; otherwise it would be both
    // outside KSeF and waiting to be sent.
    EXPECT_EQ(Row(id, QStringLiteral("stan")), QStringLiteral("<brak>"));
    // The user name is stored trimmed, and the reason is stored as 1.
    EXPECT_EQ(Text(QStringLiteral("SELECT oznaczyl || '|' || przyczyna FROM faktura_poza_ksef")), QStringLiteral("jan|1"));
    Outbox.MarkOutsideKsef(id, QStringLiteral("jan")); // already marked: nothing happens
    EXPECT_EQ(Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("jan")).Skipped,
              QStringList{Format(QStringLiteral("%s - wystawiona poza KSeF w czasie awarii całkowitej (nie wysyła się)."), NumberOf(id))});
    // An invoice marked outside is also hidden from automatic sending, not only refused when
    // someone asks for it by id.
    EXPECT_TRUE(Outbox.AutoSendCandidates(QStringLiteral("TEST"), 0, 10).isEmpty());
    Outbox.UnmarkOutsideKsef(id);
    EXPECT_FALSE(Outbox.IsOutsideKsef(id));
    // Once the mark is gone the invoice is a candidate again, although its old row was deleted: a
    // candidate doesn't need a prepared row.
    EXPECT_EQ(Outbox.AutoSendCandidates(QStringLiteral("TEST"), 0, 10), QList<int>{id});
}

TEST_F(InvoiceKsefOutboxTest, WritesNeedTheRightToSendInvoices)
{
    const int id = IssuedInvoice(EncodeDate(2026, 3, 5));
    // This user may edit invoices but not send them, so the edit right must not be enough for any
    // of the calls below.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:edycja")}));
    const QString refusal = NoPermissionMessage(TUserPermission::upSend);
    EXPECT_EQ(MessageOf<Exception>([&] { Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("ola")); }), refusal);
    EXPECT_EQ(MessageOf<Exception>([&] { Outbox.PrepareOffline(id, QStringLiteral("TEST"), QStringLiteral("ola"), TKsefOfflineReason::korOffline24, 0); }),
              refusal);
    EXPECT_EQ(MessageOf<Exception>([&] { Outbox.MarkOutsideKsef(id, QStringLiteral("ola")); }), refusal);
    // The invoice was never marked, yet the call is still refused: the right is checked before the
    // method looks at whether there is anything to undo.
    EXPECT_EQ(MessageOf<Exception>([&] { Outbox.UnmarkOutsideKsef(id); }), refusal);
    EXPECT_EQ(MessageOf<Exception>([&] { Outbox.SetOfflineEnd(QStringLiteral("TEST"), TKsefOfflineReason::korFailure, Date(), QStringLiteral("ola")); }),
              refusal);
    // The table is still empty, so each refusal came before the first write to it.
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM faktura_ksef")), QStringLiteral("0"));

    // The same user now has the send right alone. Preparing works without the edit right, so the
    // two are independent.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:wysylanie")}));
    EXPECT_EQ(Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("ola")).Invoices.size(), 1);
}

TEST_F(InvoiceKsefOutboxTest, RemindersNameWhatWaitsInKsef)
{
    // A fixed day is passed to Reminders, so the results don't change with the clock.
    const TDateTime today = EncodeDate(2026, 4, 10);
    // Writes the offline row straight into the table, because PrepareOffline works out the
    // deadline itself and could not give the past dates needed here. By default the row is pending
    // with reason 1.
    const auto offlineRow = [this](int AId, TDateTime ADeadline, int AState = 1, int AReason = 1) {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, tryb_offline, "
                                                   "termin_wysylki, przyczyna_offline) VALUES (:id, 'TEST', :stan, '<F/>', 'h', 1, :termin, :przyczyna)"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(AId);
        q.ParamByName(QStringLiteral("stan")).SetAsInteger(AState);
        // A deadline of 0 is written as NULL, the same form the outbox uses while the end of an
        // outage is unknown.
        if (ADeadline > 0)
            q.ParamByName(QStringLiteral("termin")).SetAsDateTime(ADeadline);
        else
            q.ParamByName(QStringLiteral("termin")).SetNull(TFieldType::DateTime);
        q.ParamByName(QStringLiteral("przyczyna")).SetAsInteger(AReason);
        q.ExecSQL();
    };
    // January 2026, before KSeF: nothing.
    IssuedInvoice(EncodeDate(2026, 1, 20));
    const int dueToday = IssuedInvoice(EncodeDate(2026, 4, 9));
    offlineRow(dueToday, today);
    TKsefReminders r = Outbox.Reminders(QStringLiteral("test"), today, 0);
    // Two invoices exist but only one is reported: the January one has no row and still causes no
    // reminder.
    ASSERT_EQ(r.Items.size(), 1);
    EXPECT_EQ(r.Items[0].Kind, TKsefReminderKind::krOfflineToday);
    EXPECT_EQ(r.StatusText(), QStringLiteral("KSeF: 1 do wysłania dziś"));
    EXPECT_EQ(r.Text(), Format(QStringLiteral("- offline - termin wysyłki dziś: 1 - %s"), NumberOf(dueToday)));

    QStringList overdue;
    // Seven invoices issued from 2 to 8 March, each due the next day, so all the deadlines lie
    // before 10 April. Seven is more than the five that one line lists by number.
    for (int i = 0; i < 7; ++i) {
        const int id = IssuedInvoice(EncodeDate(2026, 3, 2 + i));
        offlineRow(id, EncodeDate(2026, 3, 3 + i));
        overdue << NumberOf(id) + QStringLiteral(" (termin ") + DateToText(EncodeDate(2026, 3, 3 + i)) + u')';
    }
    const int waiting = IssuedInvoice(EncodeDate(2026, 4, 1));
    // Pending with no deadline and reason 3, a KSeF failure whose end has not been announced.
    offlineRow(waiting, 0, 1, 3);
    // This invoice has no row at all, which is how an issued invoice looks before anyone prepares
    // it.
    const int notPrepared = IssuedInvoice(EncodeDate(2026, 4, 2));
    const int rejected = IssuedInvoice(EncodeDate(2026, 4, 3));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, kod_bledu) "
                                           "VALUES (%1, 'TEST', 4, '<F/>', 'h', 450)").arg(rejected));
    // Marked as outside KSeF, so it must appear in none of the lines or totals below.
    const int outside = IssuedInvoice(EncodeDate(2026, 4, 4));
    Outbox.MarkOutsideKsef(outside, QStringLiteral("jan"));

    r = Outbox.Reminders(QStringLiteral("TEST"), today, 0);
    // The status shows only what is urgent: overdue, due today and rejected. The waiting invoice
    // and the one not prepared are left out while any of these exist.
    EXPECT_EQ(r.StatusText(), QStringLiteral("KSeF: 7 po terminie, 1 do wysłania dziś, 1 odrzucone"));
    const QStringList lines = r.Text().split(QStringLiteral("\r\n"));
    // One line for each kind, the most pressing first: overdue, due today, rejected, waiting for a
    // deadline, not sent.
    ASSERT_EQ(lines.size(), 5) << r.Text().toStdString();
    // The first five numbers are written out and the rest only counted: 7 - 5 = 2.
    EXPECT_EQ(lines[0], QStringLiteral("- offline - termin wysyłki minął: 7 - ") + overdue.mid(0, 5).join(QStringLiteral(", ")) +
                            QStringLiteral(" i 2 innych"));
    EXPECT_EQ(lines[2], QStringLiteral("- odrzucone przez KSeF - popraw i wyślij ponownie: 1 - ") + NumberOf(rejected));
    EXPECT_EQ(lines[3], Format(QStringLiteral("- offline - do wysłania w terminie: 1 - %s (awaria KSeF - termin po ogłoszeniu końca)"),
                               NumberOf(waiting)));
    EXPECT_EQ(lines[4], QStringLiteral("- wystawione, niewysłane do KSeF: 1 - ") + NumberOf(notPrepared));

    // Only the calm kinds: one total.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_ksef SET tryb_offline = 0, stan = 1"));
    // The update turns every row into an ordinary pending one. The total is 7 overdue + 1 due
    // today + 1 waiting + 1 rejected + 1 without a row = 11; the January invoice and the one
    // outside KSeF are still not counted.
    EXPECT_EQ(Outbox.Reminders(QStringLiteral("TEST"), today, 0).StatusText(), QStringLiteral("KSeF: 11 do wysłania / sprawdzenia"));
    // The last argument is a starting day. No invoice here was issued on or after 1 May, so
    // nothing is left to remind of in PROD.
    EXPECT_TRUE(Outbox.Reminders(QStringLiteral("PROD"), today, EncodeDate(2026, 5, 1)).IsEmpty());
}

TEST(InvoiceKsefOutboxExecute, GatewayFailuresBecomeResultsAndReferencesReachTheSink)
{
    class TScriptedGateway : public IKsefInvoiceGateway {
    public:
        // Acts like a connection that drops halfway: the first invoice gets its reference, then
        // the call throws and returns no results at all.
        TKsefSendResults Send(const TKsefOutgoingInvoices& AInvoices, const TKsefReferenceSink& AOnReference) override
        {
            AOnReference({AInvoices[0].Key, QStringLiteral("S-1"), QStringLiteral("E-1")});
            throw EKsefConnectionError(QStringLiteral("brak połączenia"));
        }
        // Key 8 fails and the other keys are accepted, which shows whether one failed refresh
        // affects its neighbour.
        TKsefSendResult Refresh(int AKey, const QString& ASession, const QString& AInvoice, bool) override
        {
            if (AKey == 8)
                throw EKsefError(QStringLiteral("Błąd KSeF 500."), 500, 0, QString());
            TKsefSendResult r;
            r.Key = AKey;
            r.SessionReference = ASession;
            r.InvoiceReference = AInvoice;
            r.Status.Code = 200;
            return r;
        }
        void Finish() override {}
    } gateway;
    TKsefOutboxPlan plan;
    // Execute is static and works on the plan and the gateway alone, so the test fills the plan by
    // hand and needs no database.
    plan.Invoices = {TKsefOutgoingInvoice{1, "<a/>", false, {}}, TKsefOutgoingInvoice{2, "<b/>", false, {}}};
    plan.Refresh = {TKsefRefreshItem{7, QStringLiteral("S0"), QStringLiteral("E7"), false},
                    TKsefRefreshItem{8, QStringLiteral("S0"), QStringLiteral("E8"), true}};
    QList<TKsefSentReference> sunk;
    const TKsefSendResults r =
        TInvoiceKsefOutbox::Execute(plan, gateway, [&](const TKsefSentReference& ARef) { sunk << ARef; });
    // Each item of the plan has a result even though Send threw: two sent invoices first, then two
    // refreshed ones.
    ASSERT_EQ(r.size(), 4);
    // The error of the broken Send is put on every invoice it carried, including the first, whose
    // reference had already been reported.
    EXPECT_EQ(r[0].Error, QStringLiteral("brak połączenia"));
    EXPECT_EQ(r[1].Key, 2);
    EXPECT_EQ(r[1].Error, QStringLiteral("brak połączenia"));
    // The failed Send does not stop the refresh part, and key 7 is accepted although key 8 fails
    // after it.
    EXPECT_TRUE(SendResultAccepted(r[2]));
    EXPECT_EQ(r[3].Error, QStringLiteral("Błąd KSeF 500."));
    // The failed refresh keeps the reference from the plan, so its result still says which invoice
    // it concerns.
    EXPECT_EQ(r[3].InvoiceReference, QStringLiteral("E8"));
    // The sink was called before the exception, so E-1 is not lost with the results that Send
    // never returned. That is why references go through a sink rather than only through the return
    // value.
    ASSERT_EQ(sunk.size(), 1);
    EXPECT_EQ(sunk[0].InvoiceReference, QStringLiteral("E-1"));
}

TEST_F(InvoiceKsefOutboxTest, WhatASendRunWritesBackNeedsTheSendRightToo)
{
    const int id = IssuedInvoice(EncodeDate(2026, 3, 5));
    const TKsefOutboxPlan plan = Outbox.PrepareSend({id}, QStringLiteral("TEST"), QStringLiteral("jan"));
    // Takes in the columns that the two writes change, so one comparison shows whether anything
    // was written.
    const auto state = [&] { return Row(id, QStringLiteral("stan, numer_sesji, numer_referencyjny, numer_ksef")); };
    // The order matters. StoreReference works only on a pending row and moves it to processing,
    // and Apply can then finish it. The other way round, StoreReference would find an accepted
    // row, change nothing and fail the check below.
    const struct {
        const char* Write;
        std::function<void()> Call;
    } writes[] = {
        {"StoreReference", [&] { Outbox.StoreReference(plan, {id, QStringLiteral("S-9"), QStringLiteral("E-9")}); }},
        {"Apply", [&] {
             Outbox.Apply(plan, {Result(id, 200, QStringLiteral("5265877635-20260305-0000000000DD-04"), QStringLiteral("S-9"), QStringLiteral("E-9"))},
                          QStringLiteral("jan"));
         }},
    };
    for (const auto& w : writes) {
        // The refusal is tested first, while the row is still as the previous step left it, and
        // the same call is then repeated with the right granted.
        ExpectRefusedWithNothingWritten(QStringLiteral("INVOICES"), w.Write, w.Call, state, NoPermissionMessage(TUserPermission::upSend));
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("INVOICES:wysylanie")});
        const QString before = state();
        w.Call();
        // Without this check a call that never writes anything would pass the refusal test as
        // well.
        EXPECT_NE(state(), before) << w.Write << " as the holder of the send right";
    }
    // Apply ran last and its code 200 left the row accepted, so both writes really took effect.
    EXPECT_EQ(Row(id, QStringLiteral("stan")), QStringLiteral("3"));
}
