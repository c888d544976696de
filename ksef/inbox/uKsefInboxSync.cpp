// The synchronisation half of the KSeF inbox: planning, the fetch from KSeF within its limits, and
// applying it, with the import into purchases and sales and the completions of the purchases to check.

#include "ksef/inbox/uKsefInboxRepository.h"

#include "assets/vehicles/uVehicle.h"
#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ksef/inbox/uKsefInvoiceDownloader.h"
#include "ksef/uInvoiceXml.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/model/uPurchaseVehicleRules.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/storage/uPurchaseSupplier.h"
#include "users/uUsers.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Rows written per transaction: each commit keeps what came before it.
constexpr int kInboxBatchRows = 500;

// The spelling in which KSeF numbers are compared: trimmed and in upper case, so " 12-ab " and
// "12-AB" give the same key. AddFound stores this form and the updates by number search for it, so
// a number that skips this step can miss its row.
QString InboxNumberKey(const QString& AKsefNumber)
{
    return AKsefNumber.trimmed().toUpper();
}

// Receiving invoices is the "pobieranie" right of the session user on the inbox function, the one function
// that offers it.
void RequireInboxReceiveRight()
{
    RequireSessionRight(QStringLiteral("KSEF_INBOX"), TUserPermission::upReceive);
}

// The program's own Exception keeps its text as a QString behind Message(); other exceptions offer
// just what(), read here as UTF-8.
QString InboxExceptionText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Runs ABody for the items in slices, each slice in a transaction of its own.
template <typename TList, typename TBody>
void InboxInBatches(TDbConnection& AConnection, const TList& AList, TBody ABody)
{
    // An empty list opens no transaction. With 1200 items the slices are 0-499, 500-999 and
    // 1000-1199; if the third one throws, the first two stay committed.
    for (qsizetype from = 0; from < AList.size(); from += kInboxBatchRows)
        RunInTransaction(AConnection, [&] {
            const qsizetype to = std::min<qsizetype>(AList.size(), from + kInboxBatchRows);
            for (qsizetype i = from; i < to; ++i)
                ABody(AList[i]);
        });
}

// The vehicle the purchase's text and its supplier's earlier purchases point to, with the note of it
// appended to the purchase's notes; false when the hint did not apply.
bool ApplyInboxVehicleHint(TPurchaseInvoice& APurchase, const QString& AXml, const QList<TVehicle>& AVehicles, TPurchaseRepository& APurchases)
{
    const TPurchaseVehicleHint hint =
        PurchaseVehicleHint(APurchase, PurchaseHintText(APurchase, AXml), AVehicles, APurchases.SupplierVehicleIds(APurchase));
    QString note;
    const bool applied = ApplyVehicleHint(APurchase, hint, AVehicles, note);
    // The note is kept whenever it has text, even if the hint was not applied. The joined text is
    // cut at its end to 1000 characters, so long existing notes can push the new one out.
    if (!note.isEmpty())
        APurchase.Notes = (APurchase.Notes + u' ' + note).trimmed().left(1000);
    return applied;
}

} // namespace

// The static is handed out by reference, so assigning to the result changes every later wait in
// the process; do that while no fetch is running. The argument is in seconds: 30 becomes 30000 ms,
// and a negative value becomes 0.
std::function<void(int)>& KsefFetchSleep()
{
    // Cut short when the window's work is asked to stop: the next request then ends cancelled.
    static std::function<void(int)> sleep = [](int ASeconds) { WorkSleep(std::max(ASeconds, 0) * 1000); };
    return sleep;
}

QString KsefLimitMessage(int ASeconds, bool ADownloads)
{
    QString text = ADownloads ? QStringLiteral("Limit KSeF: 64 pobrania plików faktur na godzinę")
                              : QStringLiteral("Limit KSeF: 20 zapytań o listę faktur na godzinę");
    // Below one second there is no usable waiting time, so the text names no hour.
    if (ASeconds < 1)
        return text + QStringLiteral(" - pobierz ponownie później.");
    // TDateTime counts in days, hence the division: 900 s is about 0.0104 of a day. Minutes are
    // rounded up, so the text does not name too short a wait: 61 s gives (61 + 59) / 60 = 2, while
    // 60 s gives 1.
    return text + Format(QStringLiteral(" - pobierz ponownie po %s (za %d min)."),
                         FormatDateTime(QStringLiteral("hh:nn"), Now() + ASeconds / 86400.0), (ASeconds + 59) / 60);
}

QString TKsefSyncResult::SummaryText() const
{
    QString text = Format(QStringLiteral("Nowe faktury w KSeF: %d, pobrane pliki: %d, przeniesione do programu: %d"), NewInvoices, Downloaded,
                          Imported);
    // The order of the entries is their order in the sentence, and each text needs exactly one %d.
    // Counts of zero are left out: with Errors = 2 and the other four at 0, just ", błędy: 2" is
    // added.
    const std::pair<int, const char16_t*> clauses[] = {
        {Linked, u", już w programie (powiązane): %d"},
        {VehiclesAssigned, u", pojazd z podpowiedzi przypisany fakturom do sprawdzenia: %d"},
        {PaymentsAdded, u", zapłata (z pliku, kartą albo poleceniem zapłaty) dopisana fakturom do sprawdzenia: %d"},
        {Skipped, u", pominięte: %d"},
        {Errors, u", błędy: %d"},
    };
    for (const auto& [count, clause] : clauses)
        if (count > 0)
            text += Format(QString::fromUtf16(clause), count);
    text += u'.';
    // Without a stop message the remainder is put down to the download limit. With one, the
    // sentence simply ends, because StopMessage follows and gives the reason.
    if (Remaining > 0)
        text += Format(QStringLiteral(" Czeka na pobranie: %d"), Remaining)
                + (StopMessage.isEmpty() ? QStringLiteral(" (limit pobrań - pobierz ponownie później).") : QStringLiteral("."));
    if (!StopMessage.isEmpty())
        text += u' ' + StopMessage;
    if (!Corrections.isEmpty())
        text += u' ' + Corrections.join(u' ');
    return text;
}

// What one import run reads once and shares between its items.
struct TKsefInboxRepository::TImportRun {
    // Just the purchase repository is built at once; the other members wait for their first use.
    // The object serves one run on one connection and does not refresh what it has read.
    TImportRun(TDbConnection* AConnection, int ACompanyId) : Connection(AConnection), CompanyId(ACompanyId), Purchases(AConnection, ACompanyId) {}

    TContractorRepository& Contractors()
    {
        if (!FContractors)
            FContractors = std::make_unique<TContractorRepository>(Connection, CompanyId);
        return *FContractors;
    }
    TInvoiceRepository& Invoices()
    {
        if (!FInvoices)
            FInvoices = std::make_unique<TInvoiceRepository>(Connection, CompanyId);
        return *FInvoices;
    }
    // The company's vehicles, read on first need (none without table pojazd).
    const QList<TVehicle>& Vehicles()
    {
        // The optional tells "not read yet" from "read and empty", so a company without vehicles
        // costs one reading and not one per invoice. The returned reference holds as long as the
        // run object lives.
        if (!FVehicles) {
            TVehicleRepository vehicles(Connection);
            FVehicles = vehicles.SchemaExists() ? vehicles.GetVehicles(CompanyId) : QList<TVehicle>();
        }
        return *FVehicles;
    }

    TDbConnection* Connection;
    int CompanyId;
    TPurchaseRepository Purchases;

private:
    std::unique_ptr<TContractorRepository> FContractors;
    std::unique_ptr<TInvoiceRepository> FInvoices;
    std::optional<QList<TVehicle>> FVehicles;
};

// ---- plan ------------------------------------------------------------------------------------------------

QSet<QString> TKsefInboxRepository::ProgramKsefNumbers()
{
    // Collects the numbers from up to three places: sales invoices, the KSeF records of invoices,
    // and purchases. A table that does not exist is left out, and faktura_ksef is tried only
    // together with faktura, which its query joins. None of the queries filters by environment, so
    // the set covers the company as a whole.
    QSet<QString> numbers;
    QStringList sources;
    if (TableExists(*FConnection, QStringLiteral("faktura"))) {
        sources << QStringLiteral("SELECT numer_ksef_spoza_programu FROM faktura WHERE id_firma = :firma AND numer_ksef_spoza_programu IS NOT NULL");
        if (TableExists(*FConnection, QStringLiteral("faktura_ksef")))
            sources << QStringLiteral("SELECT k.numer_ksef FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura "
                                      "WHERE f.id_firma = :firma AND k.numer_ksef IS NOT NULL");
    }
    if (TableExists(*FConnection, QStringLiteral("faktura_zakupu")))
        sources << QStringLiteral("SELECT numer_ksef FROM faktura_zakupu WHERE id_firma = :firma AND numer_ksef IS NOT NULL");
    for (const QString& sql : sources) {
        TDbQuery q(*FConnection, sql);
        q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
        for (q.Open(); !q.Eof(); q.Next()) {
            // NOT NULL still lets blank texts through. They are dropped here, or an item with a
            // blank number would pass for one the program already has.
            const QString key = InboxNumberKey(q.Fields(0).AsString());
            if (!key.isEmpty())
                numbers.insert(key);
        }
    }
    return numbers;
}

// Unlike ProgramKsefNumbers this is limited to one environment, so the same number may have a row
// in each. ApplySync uses the set to decide which found invoices get a new row.
QSet<QString> TKsefInboxRepository::InboxNumbers(const QString& AEnvironmentCode)
{
    QSet<QString> numbers;
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer_ksef FROM ksef_faktura WHERE id_firma = :firma AND srodowisko = :srodowisko"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
    for (q.Open(); !q.Eof(); q.Next())
        numbers.insert(InboxNumberKey(q.Fields(0).AsString()));
    return numbers;
}

// Gathers what Fetch needs, so that Fetch can work without the database. The plan is a snapshot:
// ApplySync later reads the numbers again and updates by state, which covers changes made in
// between.
TKsefSyncPlan TKsefInboxRepository::PlanSync(const QString& AEnvironmentCode, TDateTime ADefaultFrom, int AMaxDownloads)
{
    TKsefSyncPlan plan;
    plan.EnvironmentCode = AEnvironmentCode;
    plan.MaxDownloads = AMaxDownloads;
    for (TKsefInboxKind kind : {TKsefInboxKind::kikSales, TKsefInboxKind::kikPurchase}) {
        TDateTime from = 0;
        // Each direction has its own mark, so after an interrupted run one can be further ahead
        // than the other. A direction without a mark starts from ADefaultFrom.
        plan.DateFrom[KsefKindIndex(kind)] = TryGetSyncFrom(AEnvironmentCode, kind, from) ? from : ADefaultFrom;
    }
    const QSet<QString> program = ProgramKsefNumbers();
    plan.Known = QStringList(program.begin(), program.end());
    // A QSet has no dependable iteration order; sorting gives this part of the plan the same order
    // for the same data.
    plan.Known.sort();
    const TKsefInboxItems items = Select(QStringLiteral("AND srodowisko = :srodowisko ORDER BY id"), [&](TDbQuery& q) {
        q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
    });
    for (const TKsefInboxItem& item : items) {
        // Every inbox item goes into Known, whatever its state, so Fetch does not queue it as
        // newly found. Those that still need a file reach the queue through Pending instead. The
        // number is added as stored, and Fetch normalises it.
        plan.Known << item.Metadata.KsefNumber;
        // An error without a file means the file never arrived, so it is asked for again. An error
        // with a file is a failed import, which ImportDownloadedIn repeats without KSeF.
        const bool waits = item.State == TKsefInboxState::kbsToDownload || (item.State == TKsefInboxState::kbsError && !item.HasXml);
        // An invoice the program already has is not downloaded: LinkExisting ties it to its
        // document and, for a purchase, takes over the file stored there.
        if (waits && !program.contains(InboxNumberKey(item.Metadata.KsefNumber)))
            plan.Pending.append(item.Metadata);
    }
    return plan;
}

// ---- fetch -----------------------------------------------------------------------------------------------

TKsefSyncFetch TKsefInboxRepository::Fetch(const TKsefSyncPlan& APlan, IKsefInvoiceSource& ASource, const TKsefFetchProgress& AProgress)
{
    // Works in three stages: login if needed, the two lists, then the files. The KSeF errors
    // caught here end up in StopMessage or in the lists of failures, and what was gathered before
    // them is still returned for ApplySync to store. Once StopMessage is set, no further list or
    // file is requested.
    TKsefSyncFetch F;
    const auto report = [&](const QString& AText, int ADone, int APlanned) {
        if (AProgress)
            AProgress(AText, ADone, APlanned);
    };
    QSet<QString> known;
    for (const QString& n : APlan.Known)
        known.insert(InboxNumberKey(n));

    // Login is an optional interface, and a source without it goes straight to the lists. Logging
    // in ahead of the first query lets the progress text name this possibly slow step.
    if (auto* login = dynamic_cast<IKsefInvoiceSourceLogin*>(&ASource)) {
        const QString step = login->LoginStep();
        if (!step.isEmpty()) {
            report(step, 0, 0);
            try {
                login->Login();
            } catch (const EKsefRateLimit& e) {
                F.StopMessage = KsefLimitMessage(e.RetryAfter(), false);
            } catch (const EKsefError& e) {
                F.StopMessage = e.Message();
            }
        }
    }

    // Items left from earlier runs stand first and use the download limit before new ones. With
    // MaxDownloads = 10, 4 pending and 9 newly found, the run tries the 4 and then 6 of the new;
    // ApplySync records the other 3, and they are pending in the next plan.
    TKsefInvoiceMetadataList pending = APlan.Pending;
    QSet<QString> pendingKeys;
    for (const TKsefInvoiceMetadata& m : pending)
        pendingKeys.insert(InboxNumberKey(m.KsefNumber));

    for (TKsefInboxKind kind : {TKsefInboxKind::kikSales, TKsefInboxKind::kikPurchase}) {
        if (!F.StopMessage.isEmpty())
            break;
        const int k = KsefKindIndex(kind);
        report(Format(QStringLiteral("Pobieranie listy faktur z KSeF (%s)..."),
                      kind == TKsefInboxKind::kikSales ? QStringLiteral("sprzedaż") : QStringLiteral("zakup")),
               0, 0);
        TDateTime hwm = 0;
        try {
            F.Found[k] = ASource.Query(kind == TKsefInboxKind::kikSales ? TKsefInvoiceSubject::kisSeller : TKsefInvoiceSubject::kisBuyer,
                                       APlan.DateFrom[k], hwm);
            // Copied only once Query has returned. After a plain error Hwm stays 0, ApplySync
            // leaves the stored mark alone, and the next run lists the same range again.
            F.Hwm[k] = hwm;
        } catch (const EKsefListLimit& e) {
            // The pages read before the refusal are kept, with the mark where they end.
            F.Found[k] = e.Invoices();
            F.Hwm[k] = e.Hwm();
            // Leaving the loop here skips the queueing below. The invoices in Found are still
            // recorded by ApplySync and get their files in a later run.
            F.StopMessage = KsefLimitMessage(e.RetryAfter(), false);
            break;
        } catch (const EKsefRateLimit& e) {
            F.StopMessage = KsefLimitMessage(e.RetryAfter(), false);
            break;
        } catch (const EKsefError& e) {
            F.StopMessage = e.Message();
            break;
        }
        for (const TKsefInvoiceMetadata& m : F.Found[k]) {
            const QString key = InboxNumberKey(m.KsefNumber);
            // Passed over are invoices already in the program or the inbox, structures the program
            // does not read (AddFound records them as skipped), and numbers already queued, such
            // as an invoice that appears in both lists.
            if (known.contains(key) || !m.IsFaInvoice() || pendingKeys.contains(key))
                continue;
            pendingKeys.insert(key);
            pending.append(m);
        }
    }

    // This figure serves the progress texts; the loop below applies the limit itself. A negative
    // MaxDownloads gives 0 here and no pass through the loop.
    const int planned = std::max(0, std::min(static_cast<int>(pending.size()), APlan.MaxDownloads));
    int started = 0;
    int waits = 0;
    // The header has no increment because a wait for the rate limit repeats the same i. started
    // counts files begun, failed ones included, so a file that fails still uses up one of
    // MaxDownloads.
    for (qsizetype i = 0; i < pending.size() && F.StopMessage.isEmpty() && started < APlan.MaxDownloads;) {
        const TKsefInvoiceMetadata& m = pending[i];
        report(Format(QStringLiteral("Pobieranie pliku faktury %d z %d: %s"), started + 1, planned, m.InvoiceNumber), started, planned);
        ++started;
        try {
            F.Files.append(TKsefFetchedFile{m.KsefNumber, ASource.Download(m)});
        } catch (const EKsefRateLimit& e) {
            const int r = e.RetryAfter();
            // Short refusals are waited out: 1 to 120 seconds, and at most five times in the whole
            // run, not per file. So 30 s leads to a wait and a repeat, while 900 s or a sixth
            // refusal ends the downloads with the limit message. started is taken back, so the
            // repeat does not count as a second file.
            if (r >= 1 && r <= 120 && waits < 5) {
                ++waits;
                --started;
                report(Format(QStringLiteral("Limit zapytań KSeF - oczekiwanie %d s przed kolejnym plikiem (pobrano %d z %d)..."), r, started,
                              planned),
                       started, planned);
                KsefFetchSleep()(r);
                continue; // the same invoice again
            }
            F.StopMessage = KsefLimitMessage(r, true);
        } catch (const EKsefConnectionError& e) {
            // A connection error is not held against the invoice: it ends the run, and the item
            // keeps its state for the next plan. This handler has to stay above the one for
            // EKsefError, which would record a failure and go on to the next file.
            F.StopMessage = e.Message();
        } catch (const EKsefError& e) {
            // Other KSeF errors are taken to concern this one invoice, and the loop continues.
            // Both lists grow together, because ApplySync pairs number and message by index.
            F.FailedNumbers << m.KsefNumber;
            F.FailedMessages << e.Message();
        }
        ++i;
    }
    report(QStringLiteral("Zapisywanie pobranych faktur..."), planned, planned);
    return F;
}

// ---- apply -----------------------------------------------------------------------------------------------

bool TKsefInboxRepository::AddFound(TDbQuery& AInsert, TKsefInboxKind AKind, const TKsefInvoiceMetadata& M, QSet<QString>& AKnown)
{
    // Returns false, without writing, for a blank number or one already in AKnown. AKnown grows
    // with every insert, so an invoice found in both lists gets one row, with the direction that
    // ApplySync handles first: sales.
    const QString number = InboxNumberKey(M.KsefNumber);
    if (number.isEmpty() || AKnown.contains(number))
        return false;
    // An invoice in a structure the program cannot read still gets its row, so the user sees it.
    // Its skipped state keeps it out of both the download queue and the import, and the message
    // asks for manual entry.
    const bool readable = M.IsFaInvoice();
    const auto text = [&](const char* AName, const QString& AValue, int AWidth) {
        // Trimming comes before the cut, so outer spaces do not use up the width.
        SetParamText(AInsert, QLatin1String(AName), AValue.trimmed().left(AWidth));
    };
    AInsert.ParamByName(QStringLiteral("kierunek")).SetAsInteger(KsefInboxKindCode(AKind));
    AInsert.ParamByName(QStringLiteral("numer_ksef")).SetAsString(number.left(35));
    text("numer_faktury", M.InvoiceNumber, 256);
    SetParamDateTime(AInsert, QStringLiteral("data_wystawienia"), M.IssueDate);
    SetParamDateTime(AInsert, QStringLiteral("data_przyjecia"), M.InvoicingDate);
    SetParamDateTime(AInsert, QStringLiteral("data_nadania_numeru"), M.AcquisitionDate);
    SetParamDateTime(AInsert, QStringLiteral("data_trwalego_zapisu"), M.PermanentStorageDate);
    text("nip_sprzedawcy", M.SellerNip, 20);
    text("nazwa_sprzedawcy", M.SellerName, 512);
    text("typ_id_nabywcy", M.BuyerIdType, 10);
    text("id_nabywcy", M.BuyerId, 50);
    text("nazwa_nabywcy", M.BuyerName, 512);
    SetParamCurrencyAsFloat(AInsert, QStringLiteral("netto"), M.NetAmount);
    SetParamCurrencyAsFloat(AInsert, QStringLiteral("vat"), M.VatAmount);
    SetParamCurrencyAsFloat(AInsert, QStringLiteral("brutto"), M.GrossAmount);
    text("waluta", M.CurrencyCode, 3);
    text("rodzaj", M.InvoiceType, 10);
    text("tryb", M.InvoicingMode, 10);
    text("struktura", M.FormCode, 10);
    text("kod_struktury", M.FormSystemCode, 20);
    text("skrot", M.InvoiceHash, 44);
    AInsert.ParamByName(QStringLiteral("stan")).SetAsInteger(KsefInboxStateCode(readable ? TKsefInboxState::kbsToDownload : TKsefInboxState::kbsSkipped));
    SetParamText(AInsert, QStringLiteral("komunikat"),
                 readable ? QString()
                          : Format(QStringLiteral("Struktura %s nie jest odczytywana przez program - wpisz fakturę ręcznie."), M.FormSystemCode)
                                .left(512));
    AInsert.ExecSQL();
    AKnown.insert(number);
    return true;
}

// The caller must already have bound firma and srodowisko; the other three parameters are set
// here. If the row is missing or its state does not fit the caller's WHERE, the update changes
// nothing and raises no error.
void TKsefInboxRepository::StoreFile(TDbQuery& AUpdate, const QString& AKsefNumber, const QByteArray& AData)
{
    QString text = QString::fromUtf8(AData);
    // A byte order mark left in place would become part of the stored text, in front of the XML.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    SetParamMemoAsIs(AUpdate, QStringLiteral("plik"), text);
    SetParamDateTime(AUpdate, QStringLiteral("pobrano"), Now());
    AUpdate.ParamByName(QStringLiteral("numer")).SetAsString(InboxNumberKey(AKsefNumber));
    AUpdate.ExecSQL();
}

// Stores the point from which the next listing of this direction starts. TryGetSyncFrom serves
// here to choose between UPDATE and INSERT, so there is one row per company, environment and
// direction.
void TKsefInboxRepository::StoreSyncFrom(const QString& AEnvironmentCode, TKsefInboxKind AKind, TDateTime AUtc)
{
    TDateTime stored = 0;
    const bool exists = TryGetSyncFrom(AEnvironmentCode, AKind, stored);
    TDbQuery q(*FConnection,
               exists ? QStringLiteral("UPDATE ksef_pobieranie SET data_do = :data_do, data_aktualizacji = :teraz "
                                       "WHERE id_firma = :firma AND srodowisko = :srodowisko AND kierunek = :kierunek")
                      : QStringLiteral("INSERT INTO ksef_pobieranie (id_firma, srodowisko, kierunek, data_do, data_aktualizacji) "
                                       "VALUES (:firma, :srodowisko, :kierunek, :data_do, :teraz)"));
    SetParamDateTime(q, QStringLiteral("data_do"), AUtc);
    SetParamDateTime(q, QStringLiteral("teraz"), Now());
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
    q.ParamByName(QStringLiteral("kierunek")).SetAsInteger(KsefInboxKindCode(AKind));
    q.ExecSQL();
}

// COUNT(*) returns a row even when nothing matches, so the field is read without testing Eof.
int TKsefInboxRepository::CountInState(const QString& AEnvironmentCode, TKsefInboxState AState)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM ksef_faktura WHERE id_firma = :firma AND srodowisko = :srodowisko AND stan = :stan"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    q.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
    q.ParamByName(QStringLiteral("stan")).SetAsInteger(KsefInboxStateCode(AState));
    q.Open();
    return q.Fields(0).AsInteger();
}

// The steps depend on their order. The found invoices get their rows first, because files and
// failures are then matched to rows by number; linking and import follow and work on the states
// those steps left. Batches commit as they go, so a later failure keeps what was stored before it.
TKsefSyncResult TKsefInboxRepository::ApplySync(const TKsefSyncPlan& APlan, const TKsefSyncFetch& AFetch, const QString& AUser)
{
    RequireInboxReceiveRight();
    TKsefSyncResult R;
    const QString environment = EnvironmentParam(APlan.EnvironmentCode);
    // Read afresh, not taken from the plan's Known, for two reasons: the inbox may have changed
    // during the fetch, and Known also holds the program's own numbers. An invoice that is in the
    // program but not in the inbox must get a row here, or LinkExisting would have nothing to
    // link.
    QSet<QString> known = InboxNumbers(environment);

    TDbQuery insert(*FConnection, QStringLiteral(
        "INSERT INTO ksef_faktura (id_firma, srodowisko, kierunek, numer_ksef, numer_faktury, data_wystawienia, data_przyjecia, "
        "data_nadania_numeru, data_trwalego_zapisu, nip_sprzedawcy, nazwa_sprzedawcy, typ_id_nabywcy, id_nabywcy, nazwa_nabywcy, netto, vat, "
        "brutto, waluta, rodzaj, tryb, struktura, kod_struktury, skrot, stan, komunikat) VALUES (:firma, :srodowisko, :kierunek, :numer_ksef, "
        ":numer_faktury, :data_wystawienia, :data_przyjecia, :data_nadania_numeru, :data_trwalego_zapisu, :nip_sprzedawcy, :nazwa_sprzedawcy, "
        ":typ_id_nabywcy, :id_nabywcy, :nazwa_nabywcy, :netto, :vat, :brutto, :waluta, :rodzaj, :tryb, :struktura, :kod_struktury, :skrot, "
        ":stan, :komunikat)"));
    insert.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
    insert.ParamByName(QStringLiteral("srodowisko")).SetAsString(environment);
    for (TKsefInboxKind kind : {TKsefInboxKind::kikSales, TKsefInboxKind::kikPurchase}) {
        const int k = KsefKindIndex(kind);
        InboxInBatches(*FConnection, AFetch.Found[k], [&](const TKsefInvoiceMetadata& m) {
            insert.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
            insert.ParamByName(QStringLiteral("srodowisko")).SetAsString(environment);
            if (AddFound(insert, kind, m, known))
                ++R.NewInvoices;
        });
        // The mark moves only after all rows of this direction are committed. If a batch fails,
        // the old mark stays, the next run lists the same range again, and the rows already
        // written are passed over through known. Moving it earlier would lose the unwritten ones.
        // A mark of 0 leaves the stored one untouched.
        if (AFetch.Hwm[k] != 0)
            StoreSyncFrom(environment, kind, AFetch.Hwm[k]);
    }

    // The condition on stan admits a file only to rows still in state 1 or 5, so a row that moved
    // on during the fetch keeps its result. Downloaded counts the files handed over, not the rows
    // changed.
    TDbQuery update(*FConnection, QStringLiteral("UPDATE ksef_faktura SET plik_xml = :plik, stan = 2, komunikat = NULL, data_pobrania = :pobrano "
                                                 "WHERE id_firma = :firma AND srodowisko = :srodowisko AND numer_ksef = :numer AND stan IN (1, 5)"));
    InboxInBatches(*FConnection, AFetch.Files, [&](const TKsefFetchedFile& f) {
        update.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
        update.ParamByName(QStringLiteral("srodowisko")).SetAsString(environment);
        StoreFile(update, f.KsefNumber, f.Data);
        ++R.Downloaded;
    });

    for (qsizetype i = 0; i < AFetch.FailedNumbers.size(); ++i) {
        // value() gives an empty text if the messages are fewer than the numbers. The row takes
        // the first 512 characters, while R.Messages gets the whole text.
        const QString message = AFetch.FailedMessages.value(i);
        TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_faktura SET stan = 5, komunikat = :komunikat WHERE id_firma = :firma "
                                                "AND srodowisko = :srodowisko AND numer_ksef = :numer AND stan IN (1, 5)"));
        SetParamText(q, QStringLiteral("komunikat"), message.left(512));
        q.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
        q.ParamByName(QStringLiteral("srodowisko")).SetAsString(environment);
        q.ParamByName(QStringLiteral("numer")).SetAsString(InboxNumberKey(AFetch.FailedNumbers[i]));
        q.ExecSQL();
        R.Messages << AFetch.FailedNumbers[i] + QStringLiteral(": ") + message;
    }

    TImportRun run(FConnection, FCompanyId);
    // The program's numbers are read again, since documents may have been added during the fetch.
    // Linking comes before the import, and the items it settles are in the imported state by the
    // time ImportDownloadedIn collects its work.
    const int linked = LinkExisting(run, environment, ProgramKsefNumbers());
    const TKsefSyncResult imported = ImportDownloadedIn(run, environment, AUser);
    R.Imported = imported.Imported;
    R.VehiclesAssigned = imported.VehiclesAssigned;
    R.PaymentsAdded = imported.PaymentsAdded;
    R.Skipped = imported.Skipped;
    R.Messages += imported.Messages;
    R.Corrections = imported.Corrections;
    R.Linked = imported.Linked + linked;
    // Failed downloads and failed imports are added up: 2 of the first and 3 of the second give 5.
    R.Errors = imported.Errors + static_cast<int>(AFetch.FailedNumbers.size());
    R.StopMessage = AFetch.StopMessage;
    // Counted at the end, so items linked or supplied with a file in this run are no longer
    // included. Items in error without a file are not counted either, although PlanSync will ask
    // for them again.
    R.Remaining = CountInState(environment, TKsefInboxState::kbsToDownload);
    return R;
}

// Settles waiting items whose document is already in the program, without asking KSeF for the
// file. The item's kind decides whether purchases or sales are searched; if the number is not
// found there, the item goes on waiting. Returns how many were linked.
int TKsefInboxRepository::LinkExisting(TImportRun& ARun, const QString& AEnvironmentCode, const QSet<QString>& AProgramNumbers)
{
    if (AProgramNumbers.isEmpty())
        return 0;
    int linked = 0;
    for (const TKsefInboxItem& item : List(AEnvironmentCode)) {
        const bool waits = item.State == TKsefInboxState::kbsToDownload || (item.State == TKsefInboxState::kbsError && !item.HasXml);
        // Only numbers the program has can link: the rest are passed over without a query each.
        if (!waits || !AProgramNumbers.contains(InboxNumberKey(item.Metadata.KsefNumber)))
            continue;
        if (IsPurchaseInboxKind(item.Kind)) {
            TPurchaseInvoice purchase;
            if (!ARun.Purchases.FindByKsefNumber(item.Metadata.KsefNumber, purchase))
                continue;
            const QString xml = ARun.Purchases.LoadXml(purchase.Id);
            // The file has to be stored before StoreState. The update matches only stan 1 or 5 and
            // itself sets 2, so it must run while the item still waits; StoreState then puts the
            // final state over it.
            if (!xml.isEmpty()) {
                TDbQuery update(*FConnection, QStringLiteral("UPDATE ksef_faktura SET plik_xml = :plik, stan = 2, komunikat = NULL, data_pobrania = :pobrano "
                                                             "WHERE id_firma = :firma AND srodowisko = :srodowisko AND numer_ksef = :numer AND stan IN (1, 5)"));
                update.ParamByName(QStringLiteral("firma")).SetAsInteger(FCompanyId);
                update.ParamByName(QStringLiteral("srodowisko")).SetAsString(EnvironmentParam(AEnvironmentCode));
                StoreFile(update, item.Metadata.KsefNumber, xml.toUtf8());
            }
            StoreState(item.Id, TKsefInboxState::kbsImported, QStringLiteral("Faktura była już w zakupach - powiązano po numerze KSeF."), purchase.Id,
                     0);
        } else {
            int invoiceId = 0;
            if (!ARun.Invoices().FindByKsefNumber(item.Metadata.KsefNumber, invoiceId))
                continue;
            StoreState(item.Id, TKsefInboxState::kbsImported, QStringLiteral("Faktura była już w sprzedaży - powiązano po numerze KSeF."), 0,
                     invoiceId);
        }
        ++linked;
    }
    return linked;
}

// ---- import ----------------------------------------------------------------------------------------------

TKsefSyncResult TKsefInboxRepository::ImportDownloaded(const QString& AEnvironmentCode, const QString& AUser)
{
    // The right is checked at this entry, as in ApplySync and ImportItem, because
    // ImportDownloadedIn does not check it itself.
    RequireInboxReceiveRight();
    TImportRun run(FConnection, FCompanyId);
    return ImportDownloadedIn(run, AEnvironmentCode, AUser);
}

// Imports the items that have a file but no document yet, then completes the purchases still to
// check, including those of earlier runs. The counts come from the state in which each item was
// left, not from the calls made.
TKsefSyncResult TKsefInboxRepository::ImportDownloadedIn(TImportRun& ARun, const QString& AEnvironmentCode, const QString& AUser)
{
    TKsefSyncResult R;
    // List runs the removed-document refresh once for the whole run.
    const TKsefInboxItems items = List(AEnvironmentCode);
    QList<const TKsefInboxItem*> waiting;
    // List gives the newest first, so walking backwards imports the oldest first. The pointers in
    // waiting refer into items, which is const and lives until the method ends.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const TKsefInboxItem& item = items[i];
        if (item.State == TKsefInboxState::kbsDownloaded || (item.State == TKsefInboxState::kbsError && item.HasXml))
            waiting << &item;
    }
    const auto label = [](const TKsefInboxItem& AItem) {
        return AItem.Metadata.InvoiceNumber + QStringLiteral(" (") + AItem.Metadata.KsefNumber + QStringLiteral("): ");
    };
    // A commit per file cost more than the file's reading: a slice of files shares one transaction, each file
    // under its own savepoint, so a file that fails leaves nothing of itself and the slice goes on without it.
    for (qsizetype from = 0; from < waiting.size(); from += kInboxBatchRows) {
        const qsizetype to = std::min<qsizetype>(waiting.size(), from + kInboxBatchRows);
        // Results of a slice are collected here and join R only after its commit, so a rollback
        // leaves no counts or corrections for files that were not kept.
        QList<TKsefInboxItem> done;
        QStringList corrections;
        std::exception_ptr stop;
        try {
            RunInTransaction(*FConnection, [&] {
                for (qsizetype i = from; i < to; ++i) {
                    // If the database has ended the transaction by itself, further files would be
                    // written outside the slice. The throw stands outside the inner try, so it
                    // fails the whole slice instead of being kept in stop.
                    if (!FConnection->InTransaction())
                        throw EKsefInboxError(QStringLiteral("Baza danych przerwała zapis partii faktur - nic z niej nie zapisano."));
                    QStringList own;
                    try {
                        done << ImportItemIn(ARun, waiting[i]->Id, AUser, own);
                    } catch (...) {
                        // What escapes an item (the company's refusal, its error not recorded) ends the run as it
                        // did file by file: the files before it are kept.
                        stop = std::current_exception();
                        break;
                    }
                    corrections += own;
                }
            });
        } catch (const std::exception& e) {
            // The slice was rolled back whole (its commit or the database failed): none of its files came in, each
            // waits for the next run as it was.
            const QString message = InboxExceptionText(e);
            // The whole slice is reported, including files not reached: a slice of 500 that breaks
            // at the 120th file adds 500 errors. After that the next slice is tried.
            for (qsizetype i = from; i < to; ++i) {
                ++R.Errors;
                R.Messages << label(*waiting[i]) + message;
            }
            // When an item had already stopped the run and the commit then failed too, the item's
            // exception is the one passed on.
            if (stop)
                std::rethrow_exception(stop);
            continue;
        }
        R.Corrections += corrections;
        for (const TKsefInboxItem& after : done) {
            switch (after.State) {
            // The message tells the two cases apart: ImportAsPurchase and ImportAsSale leave it
            // empty for a new document and fill it for one the program already had. The
            // conditional yields the counter itself, and that is what gets incremented.
            case TKsefInboxState::kbsImported: ++(after.Message.isEmpty() ? R.Imported : R.Linked); break;
            case TKsefInboxState::kbsSkipped: ++R.Skipped; break;
            case TKsefInboxState::kbsError:
                ++R.Errors;
                R.Messages << label(after) + after.Message;
                break;
            default: break;
            }
        }
        if (stop)
            std::rethrow_exception(stop);
    }
    QStringList corrections;
    LinkSuppliersByTaxId(ARun.Purchases, ARun.Contractors(), AUser, corrections);
    R.Corrections += corrections;
    // Vehicles come before payments, because AddKsefPayments considers a direct debit only for a
    // purchase that has a vehicle. Both steps run even when no file was waiting.
    R.VehiclesAssigned = AssignPurchaseVehiclesIn(ARun, AUser);
    R.PaymentsAdded = CompletePurchasePaymentsIn(ARun, AUser);
    return R;
}

TKsefInboxItem TKsefInboxRepository::ImportItem(int AId, const QString& AUser, QStringList& ACorrections)
{
    RequireInboxReceiveRight();
    // A whole run gets this refresh through List. A single import does not call List, so it asks
    // for the refresh itself, before the item's state is read.
    RefreshRemovedDocuments();
    TImportRun run(FConnection, FCompanyId);
    return ImportItemIn(run, AId, AUser, ACorrections);
}

TKsefInboxItem TKsefInboxRepository::ImportItem(int AId, const QString& AUser)
{
    QStringList corrections;
    return ImportItem(AId, AUser, corrections);
}

TKsefInboxItem TKsefInboxRepository::ImportItemIn(TImportRun& ARun, int AId, const QString& AUser, QStringList& ACorrections)
{
    // The list is emptied, not extended, so a caller going through several items needs a separate
    // one for each, as ImportDownloadedIn has with own.
    ACorrections.clear();
    TKsefInboxItem item;
    if (!FindById(AId, item))
        throw EKsefInboxError(Format(QStringLiteral("Faktura z KSeF o identyfikatorze %d nie istnieje."), AId));
    // Importing an item twice is harmless to the registers: the second call returns it unchanged
    // and creates no document.
    if (item.State == TKsefInboxState::kbsImported)
        return item;
    const QString xml = LoadXml(AId);
    // A missing file is thrown, not recorded, so the item keeps its state. Within a slice this
    // exception ends the run through stop.
    if (xml.trimmed().isEmpty())
        throw EKsefInboxError(
            Format(QStringLiteral("Faktura %s nie ma pobranego pliku z KSeF - pobierz faktury ponownie."), item.Metadata.KsefNumber));
    TKsefInboxState state = TKsefInboxState::kbsImported;
    QString message;
    int purchaseId = 0;
    int invoiceId = 0;
    try {
        // One unit of work: the document with its file and payments, and the item's state, or none of them;
        // inside a slice of the import its savepoint, so the slice's other files stay.
        RunInSavepoint(*FConnection, [&] {
            if (IsPurchaseInboxKind(item.Kind))
                ImportAsPurchase(ARun, item, xml, AUser, ACorrections, state, message, purchaseId);
            else
                ImportAsSale(ARun, item, xml, AUser, state, message, invoiceId);
            StoreState(AId, state, message, purchaseId, invoiceId);
        });
    } catch (const ECompanyError&) {
        // Passed on instead of being written to the item, which keeps its state. The handler has
        // to stand before the one for std::exception, which would turn the refusal into an error
        // of this item and let the run go on.
        throw;
    } catch (const std::exception& e) {
        // Nothing of the import was kept: only the item's error is recorded.
        ACorrections.clear();
        // The ids are 0 because the savepoint has taken the document back, even if purchaseId or
        // invoiceId was already filled in.
        StoreState(AId, TKsefInboxState::kbsError, InboxExceptionText(e), 0, 0);
    }
    // The row is read back so that the caller sees the state and message as stored;
    // ImportDownloadedIn counts by them.
    FindById(AId, item);
    return item;
}

// Has three outcomes: a purchase with this KSeF number is just linked, a matching purchase found
// by FindDuplicate is completed, and otherwise a new one is created. AMessage stays empty only in
// the last case. The method runs inside the savepoint of ImportItemIn, so an exception undoes
// whatever it had written.
void TKsefInboxRepository::ImportAsPurchase(TImportRun& ARun, const TKsefInboxItem& AItem, const QString& AXml, const QString& AUser,
                                            QStringList& ACorrections, TKsefInboxState& AState, QString& AMessage, int& APurchaseId)
{
    TPurchaseRepository& purchases = ARun.Purchases;
    AState = TKsefInboxState::kbsImported;
    TPurchaseInvoice existing;
    // Looked up before the XML is parsed, so an invoice already known by its number costs no
    // parsing, and its purchase is not changed.
    if (purchases.FindByKsefNumber(AItem.Metadata.KsefNumber, existing)) {
        APurchaseId = existing.Id;
        AMessage = QStringLiteral("Faktura była już w zakupach.");
        return;
    }
    const TInvoice invoice = TInvoiceXml::Parse(AXml);
    const auto accounts = CreatePurchaseAccounts(FConnection);
    TPurchaseInvoice purchase = PurchaseFromKsefInvoice(invoice, AItem.Metadata, FCompanyId, accounts.get());

    if (purchases.FindDuplicate(purchase, existing)) {
        // Entered by hand earlier: it takes the KSeF number and the file, in one transaction.
        RunInTransaction(*FConnection, [&] {
            // A purchase already marked with a KSeF number is not saved again. Otherwise the
            // record is loaded by its id and saved back with just the marker and the number
            // changed.
            if (existing.KsefMarker != TJpkKsefMarker::jkmKsefNumber) {
                TPurchaseInvoice whole = purchases.Load(existing.Id);
                whole.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
                whole.KsefNumber = purchase.KsefNumber;
                purchases.Save(whole, AUser);
                for (const QString& note : purchases.CorrectionNotes())
                    ACorrections << whole.Number + QStringLiteral(": ") + note;
            }
            // A file already stored with the purchase is not replaced.
            if (purchases.LoadXml(existing.Id).trimmed().isEmpty())
                purchases.SaveXml(existing.Id, AXml, QStringLiteral("KSeF"));
        });
        APurchaseId = existing.Id;
        AMessage = QStringLiteral("Faktura była już w zakupach (wpisana ręcznie) - dopisano numer KSeF i plik.");
        return;
    }

    const TContractor supplier = purchase.SupplierContractor();
    // The lookup needs both a kind of tax id and a non-blank number. If no contractor matches,
    // ContractorId stays as it was, and in a full run LinkSuppliersByTaxId follows after the last
    // slice.
    if (supplier.TaxIdType != TTaxIdType::tiNone && !supplier.TaxId.trimmed().isEmpty()) {
        TContractor found;
        if (ARun.Contractors().FindByTaxId(supplier.TaxIdType, supplier.TaxIdCountry, supplier.TaxId, found))
            purchase.ContractorId = found.Id;
    }
    const QList<TVehicle>& vehicles = ARun.Vehicles();
    // The hint goes in before Save, so the vehicle is part of the first write and AddKsefPayments
    // already sees VehicleId.
    if (VehicleCount(vehicles) > 0)
        ApplyInboxVehicleHint(purchase, AXml, vehicles, purchases); // whether it applied does not matter here
    // The purchase, its file and its payments are one write of a new document: they stand or fall together,
    // under the right to add it.
    QStringList notes;
    RunInTransaction(*FConnection, [&] {
        // Save has to come first, since the file and the payments are attached through
        // purchase.Id. The notes are copied right after it and reach ACorrections only when the
        // transaction has succeeded.
        purchases.Save(purchase, AUser);
        notes = purchases.CorrectionNotes();
        purchases.SaveXml(purchase.Id, AXml, QStringLiteral("KSeF"));
        AddKsefPayments(ARun, invoice, purchase, AUser);
    });
    for (const QString& note : notes)
        ACorrections << purchase.Number + QStringLiteral(": ") + note;
    APurchaseId = purchase.Id;
    AMessage.clear();
}

void TKsefInboxRepository::ImportAsSale(TImportRun& ARun, const TKsefInboxItem& AItem, const QString& AXml, const QString& AUser,
                                        TKsefInboxState& AState, QString& AMessage, int& AInvoiceId)
{
    AState = TKsefInboxState::kbsImported;
    // A hit fills AInvoiceId and ends the work without parsing the file; this is the usual way for
    // invoices the program itself sent, which KSeF lists back as sales.
    if (ARun.Invoices().FindByKsefNumber(AItem.Metadata.KsefNumber, AInvoiceId)) {
        AMessage = QStringLiteral("Faktura wysłana z programu albo zarejestrowana wcześniej.");
        return;
    }
    const TInvoice registered = ARun.Invoices().RegisterFromKsef(TInvoiceXml::Parse(AXml), AItem.Metadata.KsefNumber, AUser);
    AInvoiceId = registered.Id;
    AMessage.clear();
}

// Payments named in the invoice take precedence; a direct debit is tried only when there are none
// and the purchase has a vehicle. Returns the number actually stored, which can be lower than the
// number proposed.
int TKsefInboxRepository::AddKsefPayments(TImportRun& ARun, const TInvoice& AInvoice, const TPurchaseInvoice& APurchase, const QString& AUser)
{
    QList<TPurchasePayment> payments = PaymentsFromKsefInvoice(AInvoice, APurchase);
    if (payments.isEmpty() && APurchase.VehicleId > 0) {
        TPurchasePayment debit;
        if (DirectDebitPayment(APurchase, ARun.Vehicles(), debit))
            payments << debit;
    }
    int added = 0;
    for (TPurchasePayment& p : payments) {
        p.PurchaseId = APurchase.Id;
        try {
            // A refused payment leaves nothing of itself in the item's transaction.
            RunInSavepoint(*ARun.Connection, [&] { ARun.Purchases.AddPayment(p, AUser); });
            ++added;
        } catch (const EPurchaseError& e) {
            // A refusal of either kind costs just this payment, and the purchase stands without
            // it. Other exceptions go up to the caller, and during ImportAsPurchase they undo the
            // new purchase as well.
            LogWarning(Format(QStringLiteral("Faktura zakupu %s: zapłata z KSeF nie zapisana - %s"), APurchase.Number, e.Message()));
        } catch (const ECompanyError& e) {
            LogWarning(Format(QStringLiteral("Faktura zakupu %s: zapłata z KSeF nie zapisana - %s"), APurchase.Number, e.Message()));
        }
    }
    return added;
}

// ---- completions of the purchases to check ---------------------------------------------------------------

int TKsefInboxRepository::LinkPurchaseSuppliers(const QString& AUser, QStringList& ACorrections)
{
    TPurchaseRepository purchases(FConnection, FCompanyId);
    TContractorRepository contractors(FConnection, FCompanyId);
    return LinkSuppliersByTaxId(purchases, contractors, AUser, ACorrections);
}

int TKsefInboxRepository::LinkPurchaseSuppliers(const QString& AUser)
{
    QStringList corrections;
    return LinkPurchaseSuppliers(AUser, corrections);
}

int TKsefInboxRepository::AssignPurchaseVehicles(const QString& AUser)
{
    TImportRun run(FConnection, FCompanyId);
    return AssignPurchaseVehiclesIn(run, AUser);
}

// Takes the purchases still to check that carry a KSeF number, have no vehicle and are not
// rejected. The vehicles are asked for only when there is such a purchase. Returns how many were
// saved with a vehicle.
int TKsefInboxRepository::AssignPurchaseVehiclesIn(TImportRun& ARun, const QString& AUser)
{
    TPurchaseListFilter filter;
    filter.StateCode = PurchaseStateCode(TPurchaseState::pstToCheck);
    filter.IncludeRejected = false;
    QList<TPurchaseInvoice> candidates;
    for (const TPurchaseInvoice& p : ARun.Purchases.List(filter))
        if (p.KsefMarker == TJpkKsefMarker::jkmKsefNumber && p.VehicleId == 0 && !p.Rejected)
            candidates << p;
    if (candidates.isEmpty())
        return 0;
    const QList<TVehicle>& vehicles = ARun.Vehicles();
    if (VehicleCount(vehicles) == 0)
        return 0;
    int assigned = 0;
    for (const TPurchaseInvoice& c : candidates) {
        try {
            // Loaded again, because saves made since the list was read may have changed it. The
            // hint works on this local copy, so on continue the proposed vehicle and its note are
            // simply dropped.
            TPurchaseInvoice purchase = ARun.Purchases.Load(c.Id);
            const QString xml = purchase.HasXml ? ARun.Purchases.LoadXml(purchase.Id) : QString();
            // Two conditions must hold before saving: the hint applied, and CheckPurchaseVehicle
            // reports no error for the result.
            if (!ApplyInboxVehicleHint(purchase, xml, vehicles, ARun.Purchases) || !CheckPurchaseVehicle(purchase, vehicles).Error.isEmpty())
                continue;
            ARun.Purchases.Save(purchase, AUser);
            ++assigned;
        } catch (const EPurchaseError&) {
            // A purchase that cannot take the vehicle (changed meanwhile, refused) keeps none; the next follows.
        } catch (const ECompanyError&) {
            // As above: the completion is a proposal, never a reason to stop the import.
        }
    }
    return assigned;
}

int TKsefInboxRepository::CompletePurchasePayments(const QString& AUser)
{
    TImportRun run(FConnection, FCompanyId);
    return CompletePurchasePaymentsIn(run, AUser);
}

// Goes through all purchases to check, not just those of this run, and unlike the assignment of
// vehicles it includes rejected ones.
int TKsefInboxRepository::CompletePurchasePaymentsIn(TImportRun& ARun, const QString& AUser)
{
    TPurchaseListFilter filter;
    filter.StateCode = PurchaseStateCode(TPurchaseState::pstToCheck);
    filter.IncludeRejected = true;
    int completed = 0;
    for (const TPurchaseInvoice& p : ARun.Purchases.List(filter)) {
        // Left are KSeF purchases with nothing paid and a total other than zero: paid 0 of 1230 is
        // tried, while paid 100 or a total of 0 is not. A payment refused during import is
        // therefore tried again in later runs, as long as the purchase stays to check.
        if (p.KsefMarker != TJpkKsefMarker::jkmKsefNumber || p.PaidAmount != Currency() || p.TotalGross == Currency())
            continue;
        try {
            const QString xml = p.HasXml ? ARun.Purchases.LoadXml(p.Id) : QString();
            // A purchase without a file is not passed over: it goes on with an empty invoice, so a
            // direct debit for its vehicle can still be considered.
            const TInvoice invoice = xml.trimmed().isEmpty() ? TInvoice() : TInvoiceXml::Parse(xml);
            // Counts purchases, not payments: two payments added to one purchase raise the result
            // by one.
            if (AddKsefPayments(ARun, invoice, p, AUser) > 0)
                ++completed;
        } catch (const std::exception& e) {
            // Caught per purchase, so a file that cannot be parsed costs a log entry and the next
            // purchase follows.
            LogWarning(Format(QStringLiteral("Faktura zakupu %s: zapłata z KSeF nie uzupełniona - %s"), p.Number, InboxExceptionText(e)));
        }
    }
    return completed;
}
