/*
 * Moves issued invoices of one company to KSeF, Poland's national e-invoicing system, through a
 * table that holds one row per invoice. PrepareSend or PrepareRefresh reads and freezes the work
 * into a plan, Execute talks to the gateway without touching the database, and Apply writes the
 * outcome back; while a send runs, StoreReference can save each reference through the sink built
 * at the end. PrepareOffline, SetOfflineEnd and MarkOutsideKsef cover invoices issued while KSeF
 * could not be used. The row's state, its environment code and its file hash are what the steps
 * share, and they decide whether a later step may still change a row.
 */
#include "ksef/outbox/uInvoiceKsefOutbox.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ksef/uInvoiceXml.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QThread>

namespace {

// These values are stored in faktura_ksef.stan and are also written as bare digits in the SQL
// below, such as "stan = 1" or "k.stan IN (1, 2, 4)". Renumbering one here means changing the
// queries and the stored rows too.
enum { kobPending = 1, kobProcessing = 2, kobAccepted = 3, kobRejected = 4 };

// Serves as the earliest issue date for invoices that have no outbox row yet, when the caller of
// AutoSendCandidates or Reminders passes no date of its own. Older invoices are then neither
// proposed for sending nor reported as unsent.
TDateTime OutboxFirstKsefDay()
{
    return EncodeDate(2026, 2, 1);
}

// Local now minus the UTC offset, as KSeF's clock reads it.
TDateTime OutboxUtcNow()
{
    const QDateTime u = NowQDateTime().toUTC();
    return EncodeDateTime(u.date().year(), u.date().month(), u.date().day(), u.time().hour(), u.time().minute(), u.time().second(),
                          u.time().msec());
}

// A TDateTime carries no zone, so the parts are rebuilt as an explicit UTC moment before Qt
// converts them with the offset in force on that date. With Polish summer time, 2026-07-01 22:30
// UTC becomes 2026-07-02 00:30, so even the day can change.
TDateTime OutboxUtcToLocal(TDateTime AUtc)
{
    int y, m, d, h, n, s, z;
    DecodeDate(AUtc, y, m, d);
    DecodeTime(AUtc, h, n, s, z);
    const QDateTime u(QDate(y, m, d), QTime(h, n, s, z), Qt::UTC);
    return DateTimeFromQDateTime(u.toLocalTime());
}


// The public steps that change rows call this before anything else. StoreSessionUpo and
// ApplyResult do not repeat the check; Apply makes it before calling them.
void RequireOutboxSendRight()
{
    RequireSessionRight(QStringLiteral("INVOICES"), TUserPermission::upSend);
}

// Codes are compared as plain text, both in SQL and against ReadRow, which folds the stored value
// the same way. " prod" and "PROD" must therefore end up as one spelling before they are stored or
// compared.
QString OutboxEnvironment(const QString& ACode)
{
    return ACode.trimmed().toUpper();
}

// Gives the exact form kept in skrot_pliku. StoreReference recomputes it from the plan's bytes and
// looks for an equal value, so a change of encoding here would stop it from matching rows already
// stored.
QString OutboxFileHash(const QByteArray& ABytes)
{
    return KsefBase64Encode(KsefSha256(ABytes));
}

// Returns a pointer into AInvoice.Parties, valid only while that invoice lives and its list is not
// changed. The first seller entry wins, and an invoice without one gives null, which the caller
// must test.
const TInvoiceParty* OutboxSeller(const TInvoice& AInvoice)
{
    for (const TInvoicePartyEntry& e : AInvoice.Parties)
        if (e.Kind == TInvoicePartyKind::ipkSeller)
            return &e.Party;
    return nullptr;
}

QString OutboxDayText(TDateTime ADay)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay);
}

} // namespace

// ---- result and reminders ---------------------------------------------------------------------------------

QString TKsefOutboxResult::Summary() const
{
    // The accepted count is printed even when it is 0, while the others appear only when above 0.
    // Two accepted and one rejected give "KSeF: przyjęte 2, odrzucone 1." followed by the
    // messages.
    QString s = Format(QStringLiteral("KSeF: przyjęte %d"), Accepted);
    if (Pending > 0)
        s += Format(QStringLiteral(", w przetwarzaniu %d (sprawdź stan później)"), Pending);
    if (Rejected > 0)
        s += Format(QStringLiteral(", odrzucone %d"), Rejected);
    if (NotSent > 0)
        s += Format(QStringLiteral(", niewysłane %d"), NotSent);
    if (NotSaved > 0)
        s += Format(QStringLiteral(", nie zapisano wyniku %d (sprawdź stan ponownie)"), NotSaved);
    if (SessionUpos > 0)
        s += Format(QStringLiteral(", pobrane UPO sesji %d"), SessionUpos);
    s += QLatin1Char('.');
    // Only the first three messages fit the summary, so the order in which Apply joins its lists
    // decides which ones the user sees here.
    for (int i = 0; i < Messages.size() && i < 3; ++i)
        s += QLatin1Char(' ') + Messages[i];
    return s;
}

// The switch has no default, so compilers that check enum switches can warn about a kind left
// without a text. A value outside the listed kinds, for example from a cast, falls through to the
// exception.
QString KsefReminderKindText(TKsefReminderKind AKind)
{
    switch (AKind) {
    case TKsefReminderKind::krOfflineOverdue: return QStringLiteral("offline - termin wysyłki minął");
    case TKsefReminderKind::krOfflineToday: return QStringLiteral("offline - termin wysyłki dziś");
    case TKsefReminderKind::krOfflineRejected: return QStringLiteral("offline odrzucone przez KSeF - wyślij korektę techniczną");
    case TKsefReminderKind::krRejected: return QStringLiteral("odrzucone przez KSeF - popraw i wyślij ponownie");
    case TKsefReminderKind::krOfflinePending: return QStringLiteral("offline - do wysłania w terminie");
    case TKsefReminderKind::krNotSent: return QStringLiteral("nieprzyjęte do KSeF (np. błąd połączenia) - wyślij ponownie");
    case TKsefReminderKind::krNotPrepared: return QStringLiteral("wystawione, niewysłane do KSeF");
    case TKsefReminderKind::krProcessing: return QStringLiteral("wysłane, bez wyniku - odśwież stan KSeF");
    }
    throw EInvoiceKsefError(Format(QStringLiteral("Nieznany rodzaj przypomnienia KSeF: %d."), static_cast<int>(AKind)));
}

// Urgency is decided by position in the enum: krRejected and whatever is declared before it count
// as urgent. Inserting or moving a kind there silently changes UrgentCount and the status text.
bool IsUrgentReminderKind(TKsefReminderKind AKind)
{
    return static_cast<int>(AKind) <= static_cast<int>(TKsefReminderKind::krRejected);
}

int TKsefReminders::Count(TKsefReminderKind AKind) const
{
    int n = 0;
    for (const TKsefReminder& r : Items)
        n += r.Kind == AKind ? 1 : 0;
    return n;
}

int TKsefReminders::UrgentCount() const
{
    int n = 0;
    for (const TKsefReminder& r : Items)
        n += IsUrgentReminderKind(r.Kind) ? 1 : 0;
    return n;
}

QString TKsefReminders::StatusText() const
{
    // An empty list gives an empty text instead of a bare "KSeF: ", so the caller can tell that
    // there is nothing to show.
    if (Items.isEmpty())
        return {};
    QStringList parts;
    // A zero count adds no part, which keeps the joined text free of empty entries. The label
    // arrives as a narrow literal with Polish letters, so it has to be decoded as UTF-8 before
    // formatting.
    const auto add = [&parts](int ACount, const char* AText) {
        if (ACount > 0)
            parts << Format(QStringLiteral("%d %s"), ACount, QString::fromUtf8(AText));
    };
    add(Count(TKsefReminderKind::krOfflineOverdue), "po terminie");
    add(Count(TKsefReminderKind::krOfflineToday), "do wysłania dziś");
    add(Count(TKsefReminderKind::krOfflineRejected) + Count(TKsefReminderKind::krRejected), "odrzucone");
    // The total is added only when nothing is urgent, so that it does not dilute the urgent
    // counts. With 2 overdue, 1 rejected and 5 pending the text is "KSeF: 2 po terminie, 1
    // odrzucone", and the 5 are not mentioned.
    if (UrgentCount() == 0)
        add(static_cast<int>(Items.size()), "do wysłania / sprawdzenia");
    return QStringLiteral("KSeF: ") + parts.join(QStringLiteral(", "));
}

// Keeps a reminder line short: 7 entries become the first 5 followed by " i 2 innych", while
// exactly 5 are listed in full with no suffix.
QString JoinFirstNumbers(const QStringList& AEntries)
{
    QString s = AEntries.mid(0, 5).join(QStringLiteral(", "));
    if (AEntries.size() > 5)
        s += Format(QStringLiteral(" i %d innych"), static_cast<int>(AEntries.size() - 5));
    return s;
}

QString TKsefReminders::Text() const
{
    QString text;
    // Walking the enum values rather than the items groups the lines by kind in declaration order.
    // The loop starts at 0 and ends at krProcessing, so a kind declared after it would not be
    // printed until this bound is moved.
    for (int k = 0; k <= static_cast<int>(TKsefReminderKind::krProcessing); ++k) {
        const auto kind = static_cast<TKsefReminderKind>(k);
        QStringList entries;
        for (const TKsefReminder& r : Items) {
            if (r.Kind != kind)
                continue;
            // A date is added only where it tells the reader something new, since for
            // krOfflineToday the deadline is today by definition. A deadline of 0 means that the
            // end of the outage is not known yet, so the reason is printed in place of a date.
            if (kind == TKsefReminderKind::krOfflineOverdue || kind == TKsefReminderKind::krOfflinePending)
                entries << (r.Deadline > 0 ? Format(QStringLiteral("%s (termin %s)"), r.Number, DateToText(r.Deadline))
                                           : Format(QStringLiteral("%s (%s - termin po ogłoszeniu końca)"), r.Number,
                                                    KsefOfflineReasonName(r.Reason)));
            else
                entries << r.Number;
        }
        if (!entries.isEmpty())
            text += Format(QStringLiteral("- %s: %d - %s"), KsefReminderKindText(kind), static_cast<int>(entries.size()),
                           JoinFirstNumbers(entries))
                    + QStringLiteral("\r\n");
    }
    // Each line was closed with CR LF, and the last pair has to go. Characters below 33 are the
    // control characters and the space, so the loop stops at the first visible character from the
    // end.
    while (!text.isEmpty() && text.back().unicode() < 33)
        text.chop(1);
    return text;
}

// ---- the outbox -------------------------------------------------------------------------------------------

TInvoiceKsefOutbox::TInvoiceKsefOutbox(TDbConnection* AConnection, int ACompanyId) : FConnection(AConnection), FCompanyId(ACompanyId)
{
    // The methods use FConnection and FCompanyId without testing them again, so a null connection
    // or an id below 1, such as 0 for no selected company, is refused once here.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Wysyłka do KSeF wymaga połączenia z bazą danych."));
    if (ACompanyId < 1)
        throw EInvoiceKsefError(QStringLiteral("Wybierz firmę - wysyłka do KSeF dotyczy wybranej firmy."));
}

QString TInvoiceKsefOutbox::SystemInfo()
{
    return QStringLiteral("Solvik - QEV Software");
}

// Looks up the row by invoice id alone, with no company condition, so callers first load the
// invoice through a repository made for FCompanyId. When there is no row the other fields stay at
// their defaults, and callers must test Exists before trusting them.
TInvoiceKsefOutbox::TKsefOutboxRow TInvoiceKsefOutbox::ReadRow(int AInvoiceId)
{
    TKsefOutboxRow row;
    // The fields below are read by position, so a column added to or moved within this SELECT has
    // to be matched by the indexes 0 to 10.
    TDbQuery q(*FConnection, QStringLiteral("SELECT srodowisko, stan, plik_xml, numer_ksef, skrot_pliku, tryb_offline, kod_qr_offline, "
                                            "termin_wysylki, skrot_pliku_korygowanego, przyczyna_offline, koniec_awarii "
                                            "FROM faktura_ksef WHERE id_faktura = :id_faktura"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    q.Open();
    if (q.Eof())
        return row;
    row.Exists = true;
    row.EnvironmentCode = q.Fields(0).AsString().trimmed().toUpper();
    row.State = q.Fields(1).AsInteger();
    row.Xml = q.Fields(2).AsString();
    row.KsefNumber = q.Fields(3).AsString();
    row.FileHash = q.Fields(4).AsString();
    row.Offline = q.Fields(5).AsInteger() != 0;
    row.OfflineQrUrl = q.Fields(6).AsString();
    row.SendDeadline = q.Fields(7).AsDateTime();
    row.CorrectedHash = q.Fields(8).AsString();
    row.OfflineReason = KsefOfflineReasonFromDb(q.Fields(9).AsInteger());
    row.OfflineEndDate = q.Fields(10).AsDateTime();
    return row;
}

// Picks which of the given invoices may be sent, stores each one's file and hash as a pending row,
// and returns the same bytes in the plan for Execute. Nothing goes over the network here. An
// invoice that cannot go is left out with a reason in Skipped, and the rest of the batch
// continues.
TKsefOutboxPlan TInvoiceKsefOutbox::PrepareSend(const QList<int>& AInvoiceIds, const QString& AEnvironmentCode, const QString& AUser)
{
    RequireOutboxSendRight();
    TKsefOutboxPlan plan;
    plan.EnvironmentCode = OutboxEnvironment(AEnvironmentCode);
    const QString user = AUser.trimmed();
    TInvoiceRepository invoices(FConnection, FCompanyId);
    // One commit for the batch: a thousand invoices must not wait for a disk flush each.
    RunInTransaction(*FConnection, [&] {
        for (int id : AInvoiceIds) {
            TInvoice inv;
            try {
                inv = invoices.Load(id);
            } catch (const Exception& e) {
                // One invoice that cannot be loaded must not stop the batch, so its error text
                // becomes a skip reason and the loop moves on.
                plan.Skipped << e.Message();
                continue;
            }
            if (inv.State != TInvoiceState::isIssued) {
                plan.Skipped << Format(QStringLiteral("%s - wysyła się tylko wystawione faktury."), inv.Number);
                continue;
            }
            if (inv.External) {
                plan.Skipped << Format(QStringLiteral("%s - faktura spoza programu (nie wysyła się)."), inv.Number);
                continue;
            }
            if (inv.Ksef.OutsideKsef) {
                plan.Skipped << Format(QStringLiteral("%s - wystawiona poza KSeF w czasie awarii całkowitej (nie wysyła się)."), inv.Number);
                continue;
            }
            const TKsefOutboxRow row = ReadRow(id);
            bool offline = false;
            QString corrected;
            QString xml;
            if (row.Exists) {
                const bool same = row.EnvironmentCode == plan.EnvironmentCode;
                // The table keeps a single row per invoice, so sending again overwrites what it
                // holds. An acceptance in the target environment or in PROD blocks that, because
                // the KSeF number would be lost. An acceptance under some other code does not
                // block a later send to PROD.
                if (row.State == kobAccepted && (same || row.EnvironmentCode == QLatin1String("PROD"))) {
                    plan.Skipped << Format(QStringLiteral("%s - już przyjęta w KSeF (%s, numer %s)."), inv.Number, row.EnvironmentCode,
                                           row.KsefNumber);
                    continue;
                }
                // A row in progress in this environment waits for PrepareRefresh to bring its
                // result. Rewriting it now would clear the session and invoice references that the
                // refresh needs.
                if (same && row.State == kobProcessing) {
                    plan.Skipped << Format(QStringLiteral("%s - przetwarzana w KSeF - sprawdź stan."), inv.Number);
                    continue;
                }
                if (row.Offline && row.State != kobAccepted) {
                    // The QR link made by PrepareOffline was built for one environment, so an
                    // offline invoice can be sent only there. It keeps its offline flag until it
                    // is accepted.
                    if (!same) {
                        plan.Skipped << Format(QStringLiteral("%s - faktura offline wystawiona dla środowiska %s."), inv.Number,
                                               row.EnvironmentCode);
                        continue;
                    }
                    offline = true;
                    // A correction must point at the hash of the first offline file, the one used
                    // in its QR code. If file A is rejected, A becomes the corrected hash and a
                    // new file B is stored. If B is rejected too, CorrectedHash already holds A,
                    // so A is used again and not B.
                    corrected = row.State == kobRejected ? (row.CorrectedHash.isEmpty() ? row.FileHash : row.CorrectedHash) : row.CorrectedHash;
                }
                // A pending file is sent exactly as stored, since an offline invoice may already
                // carry its hash in a QR code. In the other cases that get this far, such as after
                // a rejection, xml stays empty and a new file is built from the invoice as it is
                // now.
                if (same && row.State == kobPending)
                    xml = row.Xml;
            }
            if (xml.isEmpty()) {
                // A file KSeF would refuse is not frozen: its hash would be printed and never accepted.
                QString error;
                xml = NewFile(inv, error);
                if (xml.isEmpty()) {
                    plan.Skipped << error;
                    continue;
                }
            }
            // The hash is taken from the very bytes that go into the plan. Encoding the text again
            // somewhere else would risk a stored hash that no longer describes the file sent.
            const QByteArray bytes = xml.toUtf8();
            const QString hash = OutboxFileHash(bytes);
            if (row.Exists) {
                // Results of an earlier attempt are cleared so that an old number, reference or
                // error cannot be taken for the new one. The QR link, deadline and offline reason
                // are not in the SET list, so an offline invoice keeps them through a correction.
                // COALESCE keeps the stored corrected hash when the parameter is NULL.
                TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_ksef SET srodowisko = :srodowisko, stan = 1, numer_ksef = NULL, "
                                                        "numer_referencyjny = NULL, numer_sesji = NULL, data_wyslania = NULL, "
                                                        "data_przyjecia = NULL, upo = NULL, kod_bledu = NULL, opis_bledu = NULL, "
                                                        "plik_xml = :plik_xml, skrot_pliku = :skrot_pliku, tryb_offline = :tryb_offline, "
                                                        "skrot_pliku_korygowanego = COALESCE(:skrot_korygowanego, skrot_pliku_korygowanego), "
                                                        "wyslal = :wyslal WHERE id_faktura = :id_faktura"));
                SetParamText(q, QStringLiteral("srodowisko"), plan.EnvironmentCode);
                SetParamMemo(q, QStringLiteral("plik_xml"), xml);
                SetParamText(q, QStringLiteral("skrot_pliku"), hash);
                SetParamInt(q, QStringLiteral("tryb_offline"), offline ? 1 : 0);
                SetParamText(q, QStringLiteral("skrot_korygowanego"), corrected);
                SetParamText(q, QStringLiteral("wyslal"), user);
                SetParamInt(q, QStringLiteral("id_faktura"), id);
                q.ExecSQL();
            } else {
                // Offline mode comes only from an existing row, so a first row made here can be
                // written with tryb_offline as 0.
                TDbQuery q(*FConnection, QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, "
                                                        "tryb_offline, wyslal) VALUES (:id_faktura, :srodowisko, 1, :plik_xml, :skrot_pliku, 0, "
                                                        ":wyslal)"));
                SetParamInt(q, QStringLiteral("id_faktura"), id);
                SetParamText(q, QStringLiteral("srodowisko"), plan.EnvironmentCode);
                SetParamMemo(q, QStringLiteral("plik_xml"), xml);
                SetParamText(q, QStringLiteral("skrot_pliku"), hash);
                SetParamText(q, QStringLiteral("wyslal"), user);
                q.ExecSQL();
            }
            // The invoice id serves as the Key that the gateway's results and references carry
            // back, and Apply and StoreReference find the row through it.
            plan.Invoices << TKsefOutgoingInvoice{id, bytes, offline, corrected};
        }
    });
    return plan;
}

// Freezes the invoice file, signs its offline QR link, stores both with the sending deadline and
// returns that deadline. Nothing is sent; the row is left pending, so PrepareSend can pick it up
// later with the same bytes. All checks run before the single write, so a refusal leaves the row
// as it was.
TDateTime TInvoiceKsefOutbox::PrepareOffline(int AInvoiceId, const QString& AEnvironmentCode, const QString& AUser,
                                             TKsefOfflineReason AReason, TDateTime AEndDate)
{
    RequireOutboxSendRight();
    const QString environmentCode = OutboxEnvironment(AEnvironmentCode);
    TKsefEnvironment environment;
    if (!TryKsefEnvironmentFromCode(environmentCode, environment))
        throw EInvoiceKsefError(Format(QStringLiteral("Nieznane środowisko KSeF: \"%s\"."), environmentCode));
    TInvoiceRepository invoices(FConnection, FCompanyId);
    const TInvoice inv = invoices.Load(AInvoiceId);
    if (inv.State != TInvoiceState::isIssued)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - w trybie offline wystawia się tylko wystawione faktury."), inv.Number));
    if (inv.External)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - faktura spoza programu (nie wysyła się do KSeF)."), inv.Number));
    // Total failure has its own path: MarkOutsideKsef records the invoice as one that is not sent
    // at all, whereas an offline row is still waiting to be sent.
    if (AReason == TKsefOfflineReason::korTotalFailure)
        throw EInvoiceKsefError(QStringLiteral("Awaria całkowita KSeF - faktura poza KSeF (MarkOutsideKsef), nie tryb offline."));
    if (inv.Ksef.OutsideKsef)
        throw EInvoiceKsefError(
            Format(QStringLiteral("%s - wystawiona poza KSeF w czasie awarii całkowitej - najpierw cofnij to oznaczenie."), inv.Number));
    const TKsefOutboxRow row = ReadRow(AInvoiceId);
    if (row.Exists && row.State == kobAccepted)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - już przyjęta w KSeF (numer %s)."), inv.Number, row.KsefNumber));
    if (row.Exists && row.State == kobProcessing)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - przetwarzana w KSeF - sprawdź stan."), inv.Number));
    const bool samePending = row.Exists && row.State == kobPending && row.EnvironmentCode == environmentCode;
    // A repeated call for an invoice already prepared here returns the stored deadline and changes
    // nothing, even if another reason or end date is given. The file, its hash and the QR code
    // therefore stay as they were issued.
    if (samePending && row.Offline)
        return row.SendDeadline;

    // Zero means that no end is known. An end date passed with a reason that has no end is
    // ignored, and the time of day is dropped so that the comparisons below work on whole days.
    const TDateTime endDay = KsefOfflineReasonHasEnd(AReason) && AEndDate > 0 ? DateOf(AEndDate) : 0;
    if (endDay > 0 && endDay > Date())
        throw EInvoiceKsefError(Format(QStringLiteral("Koniec %s (%s) nie może być w przyszłości - podaj go po ogłoszeniu przez MF."),
                                       KsefOfflineReasonName(AReason), DateToText(endDay)));
    // An invoice issued after the outage ended cannot claim it as its reason. With an issue date
    // of 10 March, an end on 9 March is refused and an end on 10 March is accepted.
    if (endDay > 0 && endDay < DateOf(inv.IssueDate))
        throw EInvoiceKsefError(
            Format(QStringLiteral("%s - faktura wystawiona po zakończeniu %s (%s) - wybierz offline24 albo wyślij ją do KSeF."), inv.Number,
                   KsefOfflineReasonName(AReason), DateToText(endDay)));

    TKsefSettingsRepository settings(FConnection);
    TKsefStoredOfflineCertificate certificate;
    // The lookup must come first, because it fills the certificate that the second test examines.
    // Validity is checked against UTC time, not local time.
    if (!settings.FindActiveOfflineCertificate(FCompanyId, environment, certificate) || !IsKsefCertificateUsableAt(certificate, OutboxUtcNow()))
        throw EInvoiceKsefError(QStringLiteral("Brak ważnego certyfikatu KSeF trybu offline - administrator wystąpi o niego w oknie "
                                               "„Ustawienia KSeF” (przycisk „Certyfikat offline”)."));

    // A file already frozen for an online send to this environment is reused, so switching it to
    // offline keeps its content and hash. Any other row gets a newly built file.
    QString xml = samePending ? row.Xml : QString();
    if (xml.isEmpty()) {
        QString error;
        xml = NewFile(inv, error);
        if (xml.isEmpty())
            throw EInvoiceKsefError(error);
    }
    const QByteArray bytes = xml.toUtf8();
    const QByteArray digest = KsefSha256(bytes);
    const QString hash = KsefBase64Encode(digest);

    const TInvoiceParty* seller = OutboxSeller(inv);
    const QString sellerNip = seller ? seller->TaxId.trimmed() : QString();
    QString qr;
    {
        // The key lives only as long as the signature takes.
        std::unique_ptr<TKsefOfflineKey> key = TKsefOfflineKey::Import(certificate.KeyBlob);
        // The blob in this structure is wiped as soon as the key is imported. From here on the
        // signature depends on the key object, and the certificate can no longer be used for
        // another import.
        certificate.KeyBlob.fill('\0');
        // The link uses the same digest as skrot_pliku, but in the URL form of Base64, because the
        // ordinary alphabet contains "+" and "/", which have a meaning of their own in a URL.
        qr = TKsefOfflineQr::Url(environment, sellerNip, sellerNip, certificate.SerialNumber, KsefBase64UrlEncode(digest), key.get());
    }
    const TDateTime deadline = KsefOfflineSendDeadline(AReason, inv.IssueDate, endDay);

    // Both statements use the same parameter names, so one block of bindings below serves either;
    // a parameter added to one has to be added to the other. The UPDATE also clears the corrected
    // hash, so a rejected invoice prepared again starts with a new file that corrects nothing.
    const QString sql = row.Exists
        ? QStringLiteral("UPDATE faktura_ksef SET srodowisko = :srodowisko, stan = 1, numer_ksef = NULL, numer_referencyjny = NULL, "
                         "numer_sesji = NULL, skrot_pliku_korygowanego = NULL, data_wyslania = NULL, data_przyjecia = NULL, upo = NULL, "
                         "kod_bledu = NULL, opis_bledu = NULL, plik_xml = :plik_xml, skrot_pliku = :skrot_pliku, tryb_offline = 1, "
                         "kod_qr_offline = :kod_qr_offline, termin_wysylki = :termin_wysylki, przyczyna_offline = :przyczyna_offline, "
                         "koniec_awarii = :koniec_awarii, wyslal = :wyslal WHERE id_faktura = :id_faktura")
        : QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, tryb_offline, kod_qr_offline, "
                         "termin_wysylki, przyczyna_offline, koniec_awarii, wyslal) VALUES (:id_faktura, :srodowisko, 1, :plik_xml, "
                         ":skrot_pliku, 1, :kod_qr_offline, :termin_wysylki, :przyczyna_offline, :koniec_awarii, :wyslal)");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    SetParamText(q, QStringLiteral("srodowisko"), environmentCode);
    SetParamMemo(q, QStringLiteral("plik_xml"), xml);
    SetParamText(q, QStringLiteral("skrot_pliku"), hash);
    SetParamText(q, QStringLiteral("kod_qr_offline"), qr);
    SetParamDate(q, QStringLiteral("termin_wysylki"), deadline);
    SetParamSmallInt(q, QStringLiteral("przyczyna_offline"), static_cast<qint16>(KsefOfflineReasonToDb(AReason)));
    SetParamDate(q, QStringLiteral("koniec_awarii"), endDay);
    SetParamText(q, QStringLiteral("wyslal"), AUser.trimmed());
    q.ExecSQL();
    return deadline;
}

// The mere presence of a row in faktura_poza_ksef is the mark. There is no company condition here,
// so the caller has to establish that the invoice belongs to the company.
bool TInvoiceKsefOutbox::IsOutsideKsef(int AInvoiceId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_faktura FROM faktura_poza_ksef WHERE id_faktura = :id_faktura"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    q.Open();
    return !q.Eof();
}

// Records that an invoice was issued outside KSeF during a total failure and takes it out of the
// sending table. An invoice that KSeF has accepted or is processing is refused, as is one carrying
// offline QR codes, because those still have to be sent.
void TInvoiceKsefOutbox::MarkOutsideKsef(int AInvoiceId, const QString& AUser)
{
    RequireOutboxSendRight();
    TInvoiceRepository invoices(FConnection, FCompanyId);
    const TInvoice inv = invoices.Load(AInvoiceId);
    if (inv.State != TInvoiceState::isIssued)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - poza KSeF oznacza się tylko wystawione faktury."), inv.Number));
    if (inv.External)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - faktura spoza programu (nie wysyła się do KSeF)."), inv.Number));
    // Marking twice is not an error; the first user and time are kept. The test comes before
    // ReadRow because the rest of the method has nothing to do for a marked invoice.
    if (IsOutsideKsef(AInvoiceId))
        return;
    const TKsefOutboxRow row = ReadRow(AInvoiceId);
    if (row.Exists && row.State == kobAccepted)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - już przyjęta w KSeF (numer %s)."), inv.Number, row.KsefNumber));
    if (row.Exists && row.State == kobProcessing)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - przetwarzana w KSeF - sprawdź stan."), inv.Number));
    if (row.Exists && row.Offline)
        throw EInvoiceKsefError(Format(QStringLiteral("%s - wystawiona w trybie offline (kody QR) - wyślij ją do KSeF."), inv.Number));
    const QString user = AUser.trimmed();
    // Removing the outbox row and adding the mark belong together. If only the first took effect,
    // the invoice would look as if it had never been prepared and could be picked up by
    // AutoSendCandidates.
    RunInTransaction(*FConnection, [&] {
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM faktura_ksef WHERE id_faktura = :id_faktura"));
        SetParamInt(del, QStringLiteral("id_faktura"), AInvoiceId);
        del.ExecSQL();
        TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO faktura_poza_ksef (id_faktura, przyczyna, oznaczyl, data_oznaczenia) "
                                                  "VALUES (:id_faktura, 1, :oznaczyl, :data_oznaczenia)"));
        SetParamInt(ins, QStringLiteral("id_faktura"), AInvoiceId);
        SetParamText(ins, QStringLiteral("oznaczyl"), user);
        SetParamDateTime(ins, QStringLiteral("data_oznaczenia"), Now());
        ins.ExecSQL();
    });
    LogInfo(Format(QStringLiteral("KSeF: faktura %s wystawiona poza KSeF (awaria całkowita KSeF) - %s."), inv.Number, user));
}

// No invoice is loaded here, so the company condition sits in the statement itself, and an id of
// another company deletes nothing. The outbox row removed by MarkOutsideKsef is not restored; the
// invoice simply counts as not prepared again.
void TInvoiceKsefOutbox::UnmarkOutsideKsef(int AInvoiceId)
{
    RequireOutboxSendRight();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura_poza_ksef WHERE id_faktura = :id_faktura AND id_faktura IN "
                                            "(SELECT id FROM faktura WHERE id_firma = :id_firma)"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
}

// Lists invoice ids that can be sent without a user's decision, oldest issue date first. The list
// is only a proposal: PrepareSend checks each invoice again before it enters a plan.
QList<int> TInvoiceKsefOutbox::AutoSendCandidates(const QString& AEnvironmentCode, TDateTime AFrom, int AMax)
{
    QList<int> ids;
    if (AMax <= 0)
        return ids;
    // "k.id IS NULL" after the LEFT JOIN means that the invoice has no row, and only those are
    // limited by the start date. Pending rows of this environment qualify whatever their date.
    // Rejected rows qualify only when offline, as a correction; an online rejection waits for the
    // user to fix the invoice.
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT f.id FROM faktura f LEFT JOIN faktura_ksef k ON k.id_faktura = f.id "
                              "WHERE f.id_firma = :id_firma AND f.stan = :stan AND f.spoza_programu = 0 "
                              "AND NOT EXISTS (SELECT 1 FROM faktura_poza_ksef p WHERE p.id_faktura = f.id) "
                              "AND ((k.id IS NULL AND f.data_wystawienia >= :od) OR (k.srodowisko = :srodowisko AND "
                              "(k.stan = 1 OR (k.stan = 4 AND k.tryb_offline <> 0)))) ORDER BY f.data_wystawienia, f.id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("stan"), InvoiceStateToDb(TInvoiceState::isIssued));
    SetParamDateTime(q, QStringLiteral("od"), AFrom > 0 ? DateOf(AFrom) : OutboxFirstKsefDay());
    SetParamText(q, QStringLiteral("srodowisko"), OutboxEnvironment(AEnvironmentCode));
    // The limit is applied while reading and not in the SQL, so with AMax of 50 the loop stops
    // after the fiftieth id and the later ones are left for another call.
    for (q.Open(); !q.Eof() && ids.size() < AMax; q.Next())
        ids << q.Fields(0).AsInteger();
    return ids;
}

namespace {

// Shared by the count and the update below, so the number OfflineWithoutEnd reports covers the
// same rows SetOfflineEnd would change. It uses no table alias because it must fit both a SELECT
// and an UPDATE, and only ASCII because it is read as Latin-1.
const char* const kOutboxWaitingForEnd = "WHERE srodowisko = :srodowisko AND tryb_offline = 1 AND "
                                         "przyczyna_offline = :przyczyna AND koniec_awarii IS NULL AND stan <> 3 AND "
                                         "id_faktura IN (SELECT id FROM faktura WHERE id_firma = :id_firma)";

} // namespace

int TInvoiceKsefOutbox::OfflineWithoutEnd(const QString& AEnvironmentCode, TKsefOfflineReason AReason)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_ksef ") + QString::fromLatin1(kOutboxWaitingForEnd));
    SetParamText(q, QStringLiteral("srodowisko"), OutboxEnvironment(AEnvironmentCode));
    SetParamInt(q, QStringLiteral("przyczyna"), KsefOfflineReasonToDb(AReason));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Enters the announced end of an outage for the waiting offline invoices of one reason and gives
// them their deadline, returning how many rows changed. A second call finds no rows it has already
// filled, because the condition requires koniec_awarii to be NULL, so it cannot move a date set
// earlier.
int TInvoiceKsefOutbox::SetOfflineEnd(const QString& AEnvironmentCode, TKsefOfflineReason AReason, TDateTime AEndDate, const QString& AUser)
{
    RequireOutboxSendRight();
    if (!KsefOfflineReasonHasEnd(AReason))
        throw EInvoiceKsefError(QStringLiteral("Termin faktur offline24 nie zależy od końca awarii."));
    const TDateTime endDay = DateOf(AEndDate);
    // DateOf turns a missing date into 0, which would otherwise be stored as if the outage had an
    // end.
    if (endDay <= 0)
        throw EInvoiceKsefError(Format(QStringLiteral("Podaj dzień zakończenia: %s."), KsefOfflineReasonName(AReason)));
    if (endDay > Date())
        throw EInvoiceKsefError(Format(QStringLiteral("Koniec %s (%s) nie może być w przyszłości - podaj go po ogłoszeniu przez MF."),
                                       KsefOfflineReasonName(AReason), DateToText(endDay)));
    // One deadline is written to all the matching rows, so the end day also takes the place of the
    // issue date that PrepareOffline passes for a single invoice.
    const TDateTime deadline = KsefOfflineSendDeadline(AReason, endDay, endDay);
    const QString environment = OutboxEnvironment(AEnvironmentCode);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_ksef SET koniec_awarii = :koniec, termin_wysylki = :termin ")
                                 + QString::fromLatin1(kOutboxWaitingForEnd));
    SetParamDate(q, QStringLiteral("koniec"), endDay);
    SetParamDate(q, QStringLiteral("termin"), deadline);
    SetParamText(q, QStringLiteral("srodowisko"), environment);
    SetParamInt(q, QStringLiteral("przyczyna"), KsefOfflineReasonToDb(AReason));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    const int count = static_cast<int>(q.RowsAffected());
    if (count > 0)
        LogInfo(Format(QStringLiteral("KSeF: koniec %s %s (%s) - termin wysyłki %d faktur offline: %s (użytkownik %s)."),
                       KsefOfflineReasonName(AReason), OutboxDayText(endDay), environment, count, OutboxDayText(deadline), AUser.trimmed()));
    return count;
}

// Collects what to ask KSeF about: rows still in progress, then accepted ones whose session
// receipt (UPO) has not been stored. Rows lacking a session or invoice reference are left out,
// because the gateway is asked by both.
TKsefOutboxPlan TInvoiceKsefOutbox::PrepareRefresh(const QString& AEnvironmentCode)
{
    TKsefOutboxPlan plan;
    plan.EnvironmentCode = OutboxEnvironment(AEnvironmentCode);
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT k.id_faktura, k.numer_sesji, k.numer_referencyjny FROM faktura_ksef k "
                                                "JOIN faktura f ON f.id = k.id_faktura WHERE f.id_firma = :id_firma AND "
                                                "k.srodowisko = :srodowisko AND k.stan = 2 AND k.numer_sesji IS NOT NULL AND "
                                                "k.numer_referencyjny IS NOT NULL ORDER BY k.id"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), plan.EnvironmentCode);
        for (q.Open(); !q.Eof(); q.Next())
            plan.Refresh << TKsefRefreshItem{q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString(), false};
    }
    TDbQuery q(*FConnection, QStringLiteral("SELECT k.id_faktura, k.numer_sesji, k.numer_referencyjny FROM faktura_ksef k "
                                            "JOIN faktura f ON f.id = k.id_faktura WHERE f.id_firma = :id_firma AND "
                                            "k.srodowisko = :srodowisko AND k.stan = 3 AND k.numer_sesji IS NOT NULL AND "
                                            "k.numer_referencyjny IS NOT NULL AND NOT EXISTS (SELECT 1 FROM faktura_ksef_upo_sesji u "
                                            "WHERE u.id_firma = :id_firma AND u.srodowisko = :srodowisko AND "
                                            "u.numer_sesji = k.numer_sesji) ORDER BY k.id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), plan.EnvironmentCode);
    QSet<QString> sessions;
    // Only one invoice per session is needed, as the receipt covers the session: 30 accepted
    // invoices from one session add a single item. The limit of 20 counts sessions and not rows,
    // and the newest rows come first. Sessions beyond it get their turn once newer ones have
    // stored receipts.
    for (q.Open(); !q.Eof() && sessions.size() < 20; q.Next()) {
        const QString session = q.Fields(1).AsString();
        if (sessions.contains(session))
            continue;
        sessions.insert(session);
        plan.Refresh << TKsefRefreshItem{q.Fields(0).AsInteger(), session, q.Fields(2).AsString(), true};
    }
    return plan;
}

// Uses only the plan and the gateway, with no access to the connection or the fields, which lets
// the slow network part run apart from the database steps. Gateway errors of type Exception do not
// escape; they become results with an error text, so Apply can report them per invoice.
TKsefSendResults TInvoiceKsefOutbox::Execute(const TKsefOutboxPlan& APlan, IKsefInvoiceGateway& AGateway,
                                             const TKsefReferenceSink& AOnReference)
{
    TKsefSendResults results;
    if (!APlan.Invoices.isEmpty()) {
        try {
            results = AGateway.Send(APlan.Invoices, AOnReference);
        } catch (const Exception& e) {
            // A failed Send returns no list that could be matched to invoices, so each invoice in
            // the plan gets its own result with the same error.
            results.clear();
            for (const TKsefOutgoingInvoice& inv : APlan.Invoices) {
                TKsefSendResult r;
                r.Key = inv.Key;
                r.Error = e.Message();
                results << r;
            }
        }
    }
    for (const TKsefRefreshItem& item : APlan.Refresh) {
        try {
            // Each refresh has its own guard, so one failing item does not stop the others. The
            // references are copied into the error result because ApplyResult writes them to the
            // row as given, and empty ones would erase the link needed for the next refresh.
            results << AGateway.Refresh(item.InvoiceId, item.SessionReference, item.InvoiceReference, item.UpoOnly);
        } catch (const Exception& e) {
            TKsefSendResult r;
            r.Key = item.InvoiceId;
            r.SessionReference = item.SessionReference;
            r.InvoiceReference = item.InvoiceReference;
            r.Error = e.Message();
            results << r;
        }
    }
    return results;
}

// Saves a reference while the send is still running, so that a program stopped before Apply can
// later refresh the invoice instead of sending it twice. Returns false when nothing was written.
bool TInvoiceKsefOutbox::StoreReference(const TKsefOutboxPlan& APlan, const TKsefSentReference& AReference)
{
    RequireOutboxSendRight();
    const QString session = AReference.SessionReference.trimmed();
    if (session.isEmpty())
        return false;
    QString hash;
    // The hash ties the reference to the exact file that was sent. If the row has since been given
    // another file, skrot_pliku no longer matches and the update changes no row. A key absent from
    // the plan leaves the hash empty and ends the call below.
    for (const TKsefOutgoingInvoice& inv : APlan.Invoices)
        if (inv.Key == AReference.Key)
            hash = OutboxFileHash(inv.Xml);
    if (hash.isEmpty())
        return false;
    const QString invoiceReference = AReference.InvoiceReference.trimmed();
    // The session alone does not make the row processing: a refresh needs the invoice's reference too.
    const QString sql = invoiceReference.isEmpty()
        ? QStringLiteral("UPDATE faktura_ksef SET numer_sesji = :numer_sesji WHERE id_faktura = :id_faktura AND stan = 1 AND "
                         "skrot_pliku = :skrot_pliku AND srodowisko = :srodowisko AND id_faktura IN "
                         "(SELECT id FROM faktura WHERE id_firma = :id_firma)")
        : QStringLiteral("UPDATE faktura_ksef SET numer_sesji = :numer_sesji, numer_referencyjny = :numer_referencyjny, "
                         "data_wyslania = COALESCE(data_wyslania, :data_wyslania), stan = 2 WHERE id_faktura = :id_faktura AND "
                         "stan = 1 AND skrot_pliku = :skrot_pliku AND srodowisko = :srodowisko AND id_faktura IN "
                         "(SELECT id FROM faktura WHERE id_firma = :id_firma)");
    // Both variants require state 1, so a reference that arrives late cannot pull an accepted or
    // rejected row back into processing. The send date, set only together with an invoice
    // reference, keeps its first value through COALESCE.
    TDbQuery q(*FConnection, sql);
    SetParamText(q, QStringLiteral("numer_sesji"), session);
    SetParamText(q, QStringLiteral("numer_referencyjny"), invoiceReference);
    SetParamDateTime(q, QStringLiteral("data_wyslania"), Now());
    SetParamInt(q, QStringLiteral("id_faktura"), AReference.Key);
    SetParamText(q, QStringLiteral("skrot_pliku"), hash);
    SetParamText(q, QStringLiteral("srodowisko"), OutboxEnvironment(APlan.EnvironmentCode));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.ExecSQL();
    return q.RowsAffected() > 0;
}

// Stores a session's receipt pages once and tells whether this call stored them. The environment
// and session are used as given, so the caller passes them already normalized, as Apply does.
bool TInvoiceKsefOutbox::StoreSessionUpo(const QString& AEnvironmentCode, const QString& ASessionReference, const QStringList& APages)
{
    bool stored = false;
    // All pages or none: any stored page marks the session as done for later refreshes.
    RunInTransaction(*FConnection, [&] {
        TDbQuery probe(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_ksef_upo_sesji WHERE id_firma = :id_firma AND "
                                                    "srodowisko = :srodowisko AND numer_sesji = :numer_sesji"));
        SetParamInt(probe, QStringLiteral("id_firma"), FCompanyId);
        SetParamText(probe, QStringLiteral("srodowisko"), AEnvironmentCode);
        SetParamText(probe, QStringLiteral("numer_sesji"), ASessionReference);
        probe.Open();
        // Returning here leaves only the lambda, with stored still false, so Apply does not count
        // a session whose pages were saved earlier.
        if (probe.Fields(0).AsInteger() > 0)
            return;
        TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO faktura_ksef_upo_sesji (id_firma, srodowisko, numer_sesji, strona, upo, "
                                                  "data_pobrania) VALUES (:id_firma, :srodowisko, :numer_sesji, :strona, :upo, "
                                                  ":data_pobrania)"));
        const TDateTime now = Now();
        for (int i = 0; i < APages.size(); ++i) {
            SetParamInt(ins, QStringLiteral("id_firma"), FCompanyId);
            SetParamText(ins, QStringLiteral("srodowisko"), AEnvironmentCode);
            SetParamText(ins, QStringLiteral("numer_sesji"), ASessionReference);
            // Pages are numbered from 1 in the order received, so three pages get 1, 2 and 3.
            // SessionUpo sorts by this column to give them back in the same order.
            SetParamInt(ins, QStringLiteral("strona"), i + 1);
            SetParamMemo(ins, QStringLiteral("upo"), APages[i]);
            SetParamDateTime(ins, QStringLiteral("data_pobrania"), now);
            ins.ExecSQL();
        }
        stored = !APages.isEmpty();
    });
    return stored;
}

// Doubles as the company check for Apply: an id that is missing or belongs to another company
// returns false and leaves ANumber unchanged, so its result is not written.
bool TInvoiceKsefOutbox::FindInvoiceNumber(int AInvoiceId, QString& ANumber)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer FROM faktura WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    if (q.Eof())
        return false;
    ANumber = q.Fields(0).AsString();
    return true;
}

// Turns one gateway result into the row's new state, writes it and updates the counters. The
// counters change only after the update has succeeded, so a failed write is counted by Apply as
// not saved and nowhere else.
int TInvoiceKsefOutbox::ApplyResult(const TKsefSendResult& AResult, const QString& ANumber, TKsefOutboxResult& ACounts,
                                    QStringList& AMessages)
{
    // Pending is the fallback, and the order of the tests matters. If a result is neither accepted
    // nor in progress, code 440 makes it rejected, while code 0 with just an error text leaves it
    // in state 1, ready to be sent again.
    int state = kobPending;
    if (SendResultAccepted(AResult))
        state = kobAccepted;
    else if (SendResultPending(AResult))
        state = kobProcessing;
    else if (AResult.Status.Code > 299)
        state = kobRejected;
    const bool accepted = state == kobAccepted;
    // KSeF reports the time in UTC, while the column holds local time like the other dates here.
    // An acceptance without a reported time is dated now.
    const TDateTime acceptedAt =
        accepted ? (AResult.Status.AcquisitionDate > 0 ? OutboxUtcToLocal(AResult.Status.AcquisitionDate) : Now()) : 0;
    // The description is cleared only for an acceptance confirmed by the status itself with no
    // error beside it. In other cases, even accepted ones, the text from the result is kept so
    // that the reason stays visible.
    const bool plainAcceptance = accepted && AResult.Status.IsAccepted() && AResult.Error.isEmpty();
    // The COALESCE terms protect what is already known: the first send date stays, and a result
    // without a receipt does not erase a stored one. The row is chosen by invoice id alone, which
    // relies on Apply having checked the company through FindInvoiceNumber.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_ksef SET stan = :stan, numer_ksef = :numer_ksef, "
                                            "numer_referencyjny = :numer_referencyjny, numer_sesji = :numer_sesji, "
                                            "data_wyslania = COALESCE(data_wyslania, :data_wyslania), data_przyjecia = :data_przyjecia, "
                                            "upo = COALESCE(:upo, upo), kod_bledu = :kod_bledu, opis_bledu = :opis_bledu "
                                            "WHERE id_faktura = :id_faktura"));
    SetParamInt(q, QStringLiteral("stan"), state);
    SetParamText(q, QStringLiteral("numer_ksef"), accepted ? SendResultKsefNumber(AResult).trimmed().toUpper() : QString());
    SetParamText(q, QStringLiteral("numer_referencyjny"), AResult.InvoiceReference);
    SetParamText(q, QStringLiteral("numer_sesji"), AResult.SessionReference);
    // Without an invoice reference there is no sign that the file reached KSeF, so no send date is
    // supplied.
    SetParamDate(q, QStringLiteral("data_wyslania"), AResult.InvoiceReference.isEmpty() ? 0 : Now());
    SetParamDate(q, QStringLiteral("data_przyjecia"), acceptedAt);
    SetParamMemo(q, QStringLiteral("upo"), AResult.Upo);
    SetParamInt(q, QStringLiteral("kod_bledu"), AResult.Status.Code, true);
    // The code is kept only for a rejection. A processing or accepted status has a code as well,
    // but in kod_bledu it would read as an error.
    if (state != kobRejected)
        SetParamNull(q, QStringLiteral("kod_bledu"), TFieldType::Integer);
    SetParamMemo(q, QStringLiteral("opis_bledu"), plainAcceptance ? QString() : SendResultErrorText(AResult));
    SetParamInt(q, QStringLiteral("id_faktura"), AResult.Key);
    q.ExecSQL();
    // No matching row means that the outbox entry is gone, for example deleted by MarkOutsideKsef
    // during the send. The exception lets Apply report that the result was not saved.
    if (q.RowsAffected() <= 0)
        throw EInvoiceKsefError(QStringLiteral("brak wysyłki faktury w bazie"));
    switch (state) {
    case kobProcessing: ++ACounts.Pending; break;
    case kobAccepted: ++ACounts.Accepted; break;
    case kobRejected:
        ++ACounts.Rejected;
        AMessages << Format(QStringLiteral("%s: %s"), ANumber, SendResultErrorText(AResult));
        break;
    default:
        ++ACounts.NotSent;
        AMessages << Format(QStringLiteral("%s: %s"), ANumber, SendResultErrorText(AResult));
        break;
    }
    return state;
}

// Writes the results of Execute in two passes, session receipts first and invoice rows second.
// There is no transaction around the whole, so each result stands alone, and a database error on
// one leaves those already saved in place.
TKsefOutboxResult TInvoiceKsefOutbox::Apply(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, const QString&)
{
    RequireOutboxSendRight();
    TKsefOutboxResult result;
    const QString environment = OutboxEnvironment(APlan.EnvironmentCode);
    // These invoices are accepted already and were queried only for their session's receipt.
    // Passing them to ApplyResult could undo that: a connection error would put the row back to
    // pending and clear its KSeF number.
    QSet<int> upoOnly;
    for (const TKsefRefreshItem& item : APlan.Refresh)
        if (item.UpoOnly)
            upoOnly.insert(item.InvoiceId);
    QStringList messages;
    QStringList notSaved;
    QSet<QString> sessionsMet;
    for (const TKsefSendResult& r : AResults) {
        const QString session = r.SessionReference.trimmed();
        // Several invoices of one session can bring the same receipt, so only the first copy is
        // stored. The session is marked before saving, so a failure is reported once; with no page
        // stored, PrepareRefresh can pick the session again later.
        if (r.SessionUpo.isEmpty() || session.isEmpty() || sessionsMet.contains(session))
            continue;
        sessionsMet.insert(session);
        try {
            if (StoreSessionUpo(environment, session, r.SessionUpo))
                ++result.SessionUpos;
        } catch (const EDatabaseError& e) {
            messages << Format(QStringLiteral("Nie zapisano UPO sesji %s (%s)"), session, e.Message());
        }
    }
    for (const TKsefSendResult& r : AResults) {
        if (upoOnly.contains(r.Key))
            continue;
        QString number;
        if (!FindInvoiceNumber(r.Key, number))
            continue;
        try {
            ApplyResult(r, number, result, messages);
        } catch (const EDatabaseError& e) {
            ++result.NotSaved;
            // If KSeF accepted the invoice but the row could not be updated, the message gives the
            // KSeF number. Otherwise the user would see only a failure and might send an accepted
            // invoice again.
            notSaved << Format(QStringLiteral("%s: %snie zapisano wyniku KSeF w bazie (%s) - sprawdź stan ponownie"), number,
                               SendResultAccepted(r) ? QStringLiteral("przyjęta w KSeF (") + SendResultKsefNumber(r) + QStringLiteral("), ale ")
                                                     : QString(),
                               e.Message());
        } catch (const EInvoiceKsefError& e) {
            ++result.NotSaved;
            notSaved << Format(QStringLiteral("%s: %snie zapisano wyniku KSeF w bazie (%s) - sprawdź stan ponownie"), number,
                               SendResultAccepted(r) ? QStringLiteral("przyjęta w KSeF (") + SendResultKsefNumber(r) + QStringLiteral("), ale ")
                                                     : QString(),
                               e.Message());
        }
    }
    // Summary shows just the first three entries, so skipped invoices come first, then unsaved
    // results, and rejections and send errors last.
    result.Messages = APlan.Skipped + notSaved + messages;
    return result;
}

// ---- readers -----------------------------------------------------------------------------------------------

QStringList TInvoiceKsefOutbox::SessionUpo(int AInvoiceId)
{
    // Pages are found through the environment and session now in the invoice's row, so after
    // PrepareSend clears the session for a new attempt, the earlier receipt is no longer returned
    // for this invoice.
    QStringList pages;
    TDbQuery q(*FConnection, QStringLiteral("SELECT u.upo FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura "
                                            "JOIN faktura_ksef_upo_sesji u ON u.id_firma = f.id_firma AND u.srodowisko = k.srodowisko AND "
                                            "u.numer_sesji = k.numer_sesji WHERE k.id_faktura = :id_faktura AND f.id_firma = :id_firma "
                                            "ORDER BY u.strona"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    for (q.Open(); !q.Eof(); q.Next())
        pages << q.Fields(0).AsString();
    return pages;
}

QString TInvoiceKsefOutbox::Upo(int AInvoiceId)
{
    // An empty text can mean either that there is no row for this company or that no receipt has
    // been stored; the caller cannot tell the two apart.
    TDbQuery q(*FConnection, QStringLiteral("SELECT k.upo FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura "
                                            "WHERE k.id_faktura = :id_faktura AND f.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

QString TInvoiceKsefOutbox::SentXml(int AInvoiceId)
{
    // The file is returned whatever the row's state, so it may be one that is only prepared and
    // not sent yet.
    TDbQuery q(*FConnection, QStringLiteral("SELECT k.plik_xml FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura "
                                            "WHERE k.id_faktura = :id_faktura AND f.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Builds the invoice file and checks it against the schema, saving nothing. An empty result means
// failure, with the first schema error in AError. The build takes the current time, so two calls
// may give different bytes and hashes; callers that need a stable file must reuse the stored one.
QString TInvoiceKsefOutbox::NewFile(const TInvoice& AInvoice, QString& AError) const
{
    const QString xml = TInvoiceXml::Build(AInvoice, OutboxUtcNow(), SystemInfo());
    const QStringList errors = TInvoiceXml::SchemaErrors(xml, SchemaCacheDir);
    if (errors.isEmpty())
        return xml;
    AError = Format(QStringLiteral("%s - plik FA(3) niezgodny ze schematem: %s"), AInvoice.Number, errors.first());
    return {};
}

QString TInvoiceKsefOutbox::FileOf(const TInvoice& AInvoice)
{
    if (AInvoice.State != TInvoiceState::isIssued || AInvoice.External)
        throw EInvoiceKsefError(QStringLiteral("Plik FA(3) zapisuje się z faktury wystawionej w programie."));
    // The stored file comes first, so that the user gets the same bytes that were hashed or sent.
    // A file built below is only returned and not stored, so a later send builds its own.
    const QString sent = SentXml(AInvoice.Id);
    if (!sent.isEmpty())
        return sent;
    QString error;
    const QString xml = NewFile(AInvoice, error);
    if (xml.isEmpty())
        throw EInvoiceKsefError(error);
    return xml;
}

TKsefUnfinishedSends TInvoiceKsefOutbox::Unfinished(const QString& AEnvironmentCode)
{
    TKsefUnfinishedSends r;
    r.EnvironmentCode = OutboxEnvironment(AEnvironmentCode);
    TDbQuery q(*FConnection, QStringLiteral("SELECT k.stan, f.numer FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura "
                                            "WHERE f.id_firma = :id_firma AND k.srodowisko = :srodowisko AND k.stan IN (1, 2) "
                                            "ORDER BY f.data_wystawienia, f.id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), r.EnvironmentCode);
    for (q.Open(); !q.Eof(); q.Next()) {
        // The query returns states 1 and 2 only, so whatever is not pending here is processing.
        // Widening the list of states would put the new ones in the wrong group.
        if (q.Fields(0).AsInteger() == kobPending) {
            ++r.Pending;
            r.PendingNumbers << q.Fields(1).AsString();
        } else {
            ++r.Processing;
            r.ProcessingNumbers << q.Fields(1).AsString();
        }
    }
    return r;
}

// Gathers what still needs attention, first from rows that are not accepted and then from invoices
// that have no row. The current day is a parameter, so the deadline kinds follow the caller's date
// and not the clock.
TKsefReminders TInvoiceKsefOutbox::Reminders(const QString& AEnvironmentCode, TDateTime AToday, TDateTime ANotPreparedFrom)
{
    TKsefReminders r;
    r.EnvironmentCode = OutboxEnvironment(AEnvironmentCode);
    const TDateTime today = DateOf(AToday);
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT f.id, f.numer, f.data_wystawienia, k.termin_wysylki, k.przyczyna_offline, "
                                                "k.stan, k.tryb_offline, k.opis_bledu FROM faktura_ksef k JOIN faktura f ON "
                                                "f.id = k.id_faktura WHERE f.id_firma = :id_firma AND k.srodowisko = :srodowisko AND "
                                                "k.stan IN (1, 2, 4) ORDER BY f.data_wystawienia, f.id"));
        SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), r.EnvironmentCode);
        for (q.Open(); !q.Eof(); q.Next()) {
            TKsefReminder item;
            item.InvoiceId = q.Fields(0).AsInteger();
            item.Number = q.Fields(1).AsString();
            item.IssueDate = q.Fields(2).AsDateTime();
            item.Deadline = q.Fields(3).AsDateTime();
            item.Reason = KsefOfflineReasonFromDb(q.Fields(4).AsInteger());
            const int state = q.Fields(5).AsInteger();
            const bool offline = q.Fields(6).AsInteger() != 0;
            item.Error = q.Fields(7).AsString();
            // State is tested before the deadline, so an offline invoice already sent or rejected
            // is not shown as overdue. For a pending offline one with a deadline of 10 March, 9
            // March gives krOfflinePending, 10 March krOfflineToday and 11 March krOfflineOverdue.
            // With no deadline yet it stays krOfflinePending.
            if (state == kobProcessing)
                item.Kind = TKsefReminderKind::krProcessing;
            else if (state == kobRejected)
                item.Kind = offline ? TKsefReminderKind::krOfflineRejected : TKsefReminderKind::krRejected;
            else if (!offline)
                item.Kind = TKsefReminderKind::krNotSent;
            else if (item.Deadline > 0 && today > DateOf(item.Deadline))
                item.Kind = TKsefReminderKind::krOfflineOverdue;
            else if (item.Deadline > 0 && today == DateOf(item.Deadline))
                item.Kind = TKsefReminderKind::krOfflineToday;
            else
                item.Kind = TKsefReminderKind::krOfflinePending;
            r.Items << item;
        }
    }
    // The test for a missing row ignores the environment, so a row in any environment keeps an
    // invoice out of this list. Invoices marked as outside KSeF are left out because they are not
    // sent.
    TDbQuery q(*FConnection, QStringLiteral("SELECT f.id, f.numer, f.data_wystawienia FROM faktura f WHERE f.id_firma = :id_firma AND "
                                            "f.stan = :stan AND f.spoza_programu = 0 AND f.data_wystawienia >= :od AND NOT EXISTS "
                                            "(SELECT 1 FROM faktura_ksef k WHERE k.id_faktura = f.id) AND NOT EXISTS "
                                            "(SELECT 1 FROM faktura_poza_ksef p WHERE p.id_faktura = f.id) "
                                            "ORDER BY f.data_wystawienia, f.id"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("stan"), InvoiceStateToDb(TInvoiceState::isIssued));
    SetParamDateTime(q, QStringLiteral("od"), ANotPreparedFrom > 0 ? DateOf(ANotPreparedFrom) : OutboxFirstKsefDay());
    for (q.Open(); !q.Eof(); q.Next()) {
        TKsefReminder item;
        item.InvoiceId = q.Fields(0).AsInteger();
        item.Number = q.Fields(1).AsString();
        item.IssueDate = q.Fields(2).AsDateTime();
        item.Kind = TKsefReminderKind::krNotPrepared;
        r.Items << item;
    }
    return r;
}

// Makes the callback that Execute hands to the gateway, bringing StoreReference back to the
// application's thread. The plan is copied into it, but the outbox is held as a bare pointer.
// AAlive must return false once that object is gone; without AAlive the outbox has to outlive any
// queued call.
TKsefReferenceSink KsefMainThreadReferenceSink(TInvoiceKsefOutbox* AOutbox, const TKsefOutboxPlan& APlan, std::function<bool()> AAlive)
{
    if (!AOutbox)
        return {};
    return [AOutbox, APlan, AAlive](const TKsefSentReference& AReference) {
        const auto store = [AOutbox, APlan, AAlive, AReference] {
            // Checked when the stored step runs and not when it is queued, because the outbox may
            // be destroyed while the call waits in the event loop.
            if (AAlive && !AAlive())
                return;
            try {
                AOutbox->StoreReference(APlan, AReference);
            } catch (const Exception& e) {
                // Apply writes the same reference later; only a crash in between would lose it.
                LogWarning(Format(QStringLiteral("KSeF: nie zapisano numeru referencyjnego %s - %s"),
                                  AReference.InvoiceReference.isEmpty() ? AReference.SessionReference : AReference.InvoiceReference,
                                  e.Message()));
            }
        };
        QCoreApplication* app = QCoreApplication::instance();
        // On the application's own thread, or with no application object, the reference is saved
        // at once. From another thread it is queued, so the gateway does not wait for the
        // database. A queued call may run after Apply; if the row has left state 1 by then,
        // StoreReference changes nothing.
        if (!app || QThread::currentThread() == app->thread())
            store();
        else
            QMetaObject::invokeMethod(app, store, Qt::QueuedConnection);
    };
}
