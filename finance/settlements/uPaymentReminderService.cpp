/*
 * Builds, counts and sends one company's payment reminders. Prepare collects the open receivables
 * of a day, has the planner build reminders from them and the sent history, then fills in each
 * one's address, account and texts, and last the overpayment warnings. PendingCount makes the same
 * selection but keeps only a yes or no about the address. Send takes one reminder, checks the
 * history again, mails it and records the attempt, which later planning reads back. The
 * repositories share the invoice store's connection, and CreateSchema has to run before settings
 * or history are read.
 */
#include "finance/settlements/uPaymentReminderService.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "finance/settlements/uSettlementSurplus.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uMailSettings.h"

#include <QDir>
#include <QHash>
#include <QFileDevice>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

// The time of day is the fraction of the value, so 45000.75 becomes 45000. Dates are cut this way
// before they are compared, or an invoice issued at noon would count as later than its own day.
TDateTime ServiceWholeDay(TDateTime AValue) { return std::floor(AValue); }

// The program's own Exception carries its text in Message; the text of any other exception is read
// from what() as UTF-8.
QString ReminderErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The attachment's folder: private to the user, under an unguessable name, gone when the scope ends.
class TReminderWorkingFolder {
public:
    TReminderWorkingFolder()
    {
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("QEV-Przypomnienie-") + QUuid::createUuid().toString(QUuid::WithBraces));
        // The owner-only rights are passed to mkdir itself, so the folder does not first appear
        // with wider ones. mkdir also returns false when the path already exists, so an existing
        // folder is refused rather than reused.
        if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw EPaymentReminderError(QStringLiteral("Nie można utworzyć folderu tymczasowego załącznika: ") + path);
        FPath = path;
    }
    // Runs only for a fully constructed object: when mkdir fails the constructor throws, and
    // nothing is deleted. The PDF inside goes together with the folder.
    ~TReminderWorkingFolder()
    {
        // An error while deleting leaves only a private folder behind.
        if (!FPath.isEmpty() && QDir(FPath).exists())
            QDir(FPath).removeRecursively();
    }
    // A copy would hold the same path, and the first of the two to be destroyed would delete the
    // folder under the other.
    TReminderWorkingFolder(const TReminderWorkingFolder&) = delete;
    TReminderWorkingFolder& operator=(const TReminderWorkingFolder&) = delete;
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

} // namespace

// The invoice store is borrowed and must outlive the service, because both repositories work on
// its connection. The company is copied.
TPaymentReminderService::TPaymentReminderService(TInvoiceRepository* AInvoices, const TCompany& ACompany)
    : FInvoices(AInvoices), FCompany(ACompany)
{
    // Has to come before the next statement, which dereferences the pointer.
    if (!FInvoices)
        throw EArgumentNilException(QStringLiteral("Przypomnienia o płatnościach wymagają repozytorium faktur."));
    FRepository = std::make_unique<TPaymentReminderRepository>(&FInvoices->Connection(), FCompany.Id);
}

// Defined here because the header only forward-declares TContractorRepository, and unique_ptr
// needs the complete type to delete it.
TPaymentReminderService::~TPaymentReminderService() = default;

// Created on first use and kept for the life of the service, so work that looks up no contractor
// never builds the repository.
TContractorRepository& TPaymentReminderService::Contractors()
{
    if (!FContractors)
        FContractors = std::make_unique<TContractorRepository>(&FInvoices->Connection(), FCompany.Id);
    return *FContractors;
}

// The flag is set only after the repository call returns. If that call throws, the next caller
// tries again instead of going on without the tables.
void TPaymentReminderService::CreateSchema()
{
    if (FSchemaReady)
        return;
    FRepository->CreateSchema();
    FSchemaReady = true;
}

// A name of spaces only counts as empty and gives way to the short name.
QString TPaymentReminderService::CompanyName() const
{
    const QString name = FCompany.Name.trimmed();
    return name.isEmpty() ? FCompany.ShortName.trimmed() : name;
}

// Supplies only the time written to a history entry in Send. The day used for planning is passed
// in by the caller.
TDateTime TPaymentReminderService::CurrentTime() const { return FClock ? FClock() : Now(); }

// Uses one of two sources and never mixes them. When a settlement source is active for the day its
// list is final, even if empty, and the invoice list is not consulted.
TPaymentReminderItems TPaymentReminderService::Receivables(TDateTime ADay)
{
    const TDateTime day = ServiceWholeDay(ADay);
    TPaymentReminderItems items;
    if (const auto source = ActiveSettlementSource(&FInvoices->Connection(), FCompany.Id, day)) {
        for (const TSettlementSourceItem& s : source->GetItems(FCompany.Id, day, true)) {
            // Settlements without a due date are left out, as are settled or overpaid ones: with
            // 100 due and 100 paid, nothing is outstanding and no item is made.
            if (!s.Receivable || s.DueDate == 0 || s.Outstanding() <= Currency())
                continue;
            TPaymentReminderItem i;
            i.InvoiceId = s.InvoiceId;
            i.SettlementId = s.SettlementId;
            i.ContractorId = s.ContractorId;
            i.Number = s.Number;
            i.Counterparty = s.Counterparty;
            i.TaxId = s.TaxId;
            i.IssueDate = ServiceWholeDay(s.IssueDate);
            i.DueDate = ServiceWholeDay(s.DueDate);
            i.Gross = s.Gross;
            i.Outstanding = s.Outstanding();
            i.CurrencyCode = s.Currency();
            items.append(i);
        }
        return items;
    }
    for (const TInvoiceListItem& inv : FInvoices->List(TInvoiceListFilter())) {
        // The day is not passed to List, so invoices issued after it are dropped here. With day
        // 45000, an issue date of 45000.5 is cut to 45000 and stays, while 45001 is skipped.
        if (inv.State != TInvoiceState::isIssued || inv.DueDate == 0 || inv.Outstanding <= Currency()
            || ServiceWholeDay(inv.IssueDate) > day)
            continue;
        TPaymentReminderItem i;
        i.InvoiceId = inv.Id;
        i.ContractorId = inv.ContractorId;
        i.Number = inv.Number;
        i.Counterparty = inv.BuyerName;
        i.TaxId = inv.BuyerTaxId;
        i.IssueDate = ServiceWholeDay(inv.IssueDate);
        i.DueDate = ServiceWholeDay(inv.DueDate);
        i.Gross = inv.AmountDue;
        i.Outstanding = inv.Outstanding;
        // Brings the code to one form: " eur " becomes "EUR", and a blank code is taken as PLN.
        const QString code = inv.CurrencyCode.trimmed().toUpper();
        i.CurrencyCode = code.isEmpty() ? QStringLiteral("PLN") : code;
        items.append(i);
    }
    return items;
}

// Finds the address in a fixed order: the contractor's DocumentEmail, then the first valid contact
// of the invoice's buyer, then the contractor's general Email. Without any, Problem is set, and
// Send refuses a reminder that has one.
void TPaymentReminderService::CompleteContact(TPaymentReminder& AReminder)
{
    QString email;
    QString invalid; // the first address given but not valid: named rather than reported missing
    QString account;
    int contractorId = AReminder.Item.ContractorId;
    // Tells whether an address can be used and, as a side effect, remembers the first one that is
    // filled in but malformed. A blank address is not remembered.
    const auto usable = [&invalid](const QString& AEmail) {
        if (AEmail.trimmed().isEmpty())
            return false;
        if (IsValidEmailList(AEmail))
            return true;
        if (invalid.isEmpty())
            invalid = AEmail.trimmed();
        return false;
    };
    try {
        TInvoice invoice;
        if (AReminder.Item.InvoiceId > 0 && FInvoices->FindById(AReminder.Item.InvoiceId, invoice)) {
            // The contractor on the invoice itself replaces the one from the receivable. The
            // buyer's contractor, further down, is used only when neither gave an id.
            if (invoice.ContractorId > 0)
                contractorId = invoice.ContractorId;
            if (invoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
                const TInvoiceParty buyer = invoice.Party(TInvoicePartyKind::ipkBuyer);
                for (const TPartyContact& c : buyer.Contacts)
                    if (usable(c.Email)) {
                        email = NormalizeEmailList(c.Email);
                        break;
                    }
                if (contractorId == 0)
                    contractorId = buyer.ContractorId;
            }
            const int index = SellerBankAccountIndex(invoice.BankAccounts);
            // The index may be out of range when no account fits; the account then stays empty and
            // is looked up after the try block.
            if (index >= 0 && index < invoice.BankAccounts.size())
                account = invoice.BankAccounts.at(index).Number.trimmed();
        }
        TContractor contractor;
        if (contractorId > 0 && Contractors().FindById(contractorId, contractor)) {
            // DocumentEmail overwrites an address already taken from the invoice, while Email only
            // fills a gap. With a valid buyer contact and a blank DocumentEmail, the buyer's
            // contact stays.
            if (usable(contractor.DocumentEmail))
                email = NormalizeEmailList(contractor.DocumentEmail);
            else if (email.isEmpty() && usable(contractor.Email))
                email = NormalizeEmailList(contractor.Email);
        }
    } catch (const std::exception& e) {
        // Returns before anything is copied to the reminder, so its address and account stay as
        // they were. The problem concerns this reminder alone, and Prepare goes on with the next.
        AReminder.Problem = QStringLiteral("Nie udało się odczytać danych kontaktowych: ") + ReminderErrorText(e);
        return;
    }
    // The account printed on the invoice comes first; the callback is asked only when there is
    // none, and for the item's currency.
    if (account.isEmpty() && FCreditorAccount)
        account = FCreditorAccount(AReminder.Item.Currency());
    AReminder.Item.ContractorId = contractorId;
    AReminder.Email = email;
    AReminder.BankAccount = FormatBankAccount(account);
    // A malformed address matters only if no valid one was found. With contacts "abc" and then a
    // valid address, the second is used and no problem is reported.
    if (email.isEmpty() && !invalid.isEmpty())
        AReminder.Problem = Format(QStringLiteral("Nieprawidłowy adres e-mail kontrahenta: %s"), invalid);
    else if (email.isEmpty())
        AReminder.Problem = QStringLiteral("Brak adresu e-mail kontrahenta - nie do wysłania (uzupełnij adres w kartotece kontrahenta).");
}

// No amounts give an empty text, which PendingCount reads as "no warning".
QString TPaymentReminderService::SurplusWarningText(const QString& AAmounts)
{
    if (AAmounts.isEmpty())
        return {};
    return Format(QStringLiteral("Kontrahent ma nierozliczoną nadpłatę %s - rozlicz ją przed wysłaniem przypomnienia (okno wyciągów bankowych)."),
                  AAmounts);
}

// Adds a warning to reminders whose debtor has an unsettled overpayment, matched by tax id and
// name. A warning does not stop Send, but PendingCount leaves such a reminder out.
void TPaymentReminderService::SetSurplusWarnings(TPaymentReminders& AReminders, TDateTime ADay)
{
    if (AReminders.isEmpty())
        return;
    TDbConnection* connection = &FInvoices->Connection();
    try {
        // When the settlement source handles the company, no warnings are set at all.
        if (ActiveSettlementSource(connection, FCompany.Id, ADay))
            return;
        const auto source = SurplusSourceFor(connection);
        if (!source)
            return;
        const TSettlementSurpluses surpluses = SurplusesOfSide(source->GetSurpluses(FCompany.Id, ADay), true);
        if (surpluses.isEmpty())
            return;
        for (TPaymentReminder& r : AReminders)
            r.Warning = SurplusWarningText(SurplusAmountsText(SurplusesOfParty(surpluses, r.Item.TaxId, r.Item.Counterparty)));
    } catch (const std::exception& e) {
        // A failure here is only logged. The reminders remain usable, but warnings not yet set are
        // missing, so PendingCount may count more of them.
        LogWarningFmt(QStringLiteral("Przypomnienia o płatnościach - nie odczytano nadpłat kontrahentów (firma %s): %s"), FCompany.ShortName,
                      ReminderErrorText(e));
    }
}

// The tables have to exist before the settings can be loaded; the other overload does the rest.
TPaymentReminders TPaymentReminderService::Prepare(TDateTime ADay)
{
    CreateSchema();
    return Prepare(ADay, FRepository->LoadSettings());
}

// Works with settings given by the caller, saved or not. When they are switched off it returns
// before touching the database.
TPaymentReminders TPaymentReminderService::Prepare(TDateTime ADay, const TPaymentReminderSettings& ASettings)
{
    if (!ASettings.Enabled)
        return {};
    CreateSchema();
    const TDateTime day = ServiceWholeDay(ADay);
    const TPaymentReminderItems items = Receivables(day);
    const TPaymentReminderHistory history = FRepository->SentHistory();
    TPaymentReminders reminders = TPaymentReminderPlanner::Build(items, ASettings, day, history);
    const QString company = CompanyName();
    for (TPaymentReminder& r : reminders) {
        // The contact comes first, so the reminder already carries its address and account when
        // the templates are applied.
        CompleteContact(r);
        ApplyTemplates(r, ASettings, company);
    }
    SetSurplusWarnings(reminders, day);
    return reminders;
}

namespace {

// What decides whether a reminder has somewhere to go: the invoice's contractor, its first buyer and that
// buyer's contact addresses in order.
struct TReminderInvoiceContact {
    int ContractorId = 0;
    bool HasBuyer = false;
    int BuyerContractorId = 0;
    QStringList Emails;
};

// The same test as in CompleteContact, but without remembering a malformed address.
bool UsableReminderEmail(const QString& AEmail) { return !AEmail.trimmed().isEmpty() && IsValidEmailList(AEmail); }

// One query for the whole company instead of each invoice read whole.
QHash<int, TReminderInvoiceContact> ReminderInvoiceContacts(TDbConnection& C, int ACompanyId)
{
    QHash<int, TReminderInvoiceContact> result;
    // The inner SELECT picks one buyer per invoice, the first by kolejnosc, so several buyers do
    // not multiply the rows. The LEFT JOINs keep invoices without a buyer or without contacts.
    TDbQuery q(C, QStringLiteral("SELECT f.id, f.id_kontrahent, p.id AS id_podmiot, p.id_kontrahent AS id_nabywca, k.email FROM faktura f "
                                 "LEFT JOIN faktura_podmiot p ON p.id = (SELECT b.id FROM faktura_podmiot b WHERE b.id_faktura = f.id "
                                 "AND b.rodzaj = 2 ORDER BY b.kolejnosc LIMIT 1) "
                                 "LEFT JOIN faktura_podmiot_kontakt k ON k.id_faktura_podmiot = p.id "
                                 "WHERE f.id_firma = :id_firma ORDER BY f.id, k.kolejnosc"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        // An invoice comes back once per contact. Two contacts give two rows but one entry: the
        // ids are written again with the same values and the second address is appended.
        TReminderInvoiceContact& c = result[row.Int("id")];
        c.ContractorId = row.Int("id_kontrahent");
        c.HasBuyer = row.Int("id_podmiot") > 0;
        c.BuyerContractorId = row.Int("id_nabywca");
        if (!row.IsNull("email"))
            c.Emails << row.Text("email");
    }
    return result;
}

} // namespace

// The same reminders as Prepare, asking of each only whether it has a usable address; no texts, no
// attachments, each contractor read once.
int TPaymentReminderService::PendingCount(TDateTime ADay)
{
    // Must agree with Prepare and CompleteContact on which contractor and addresses count. The
    // order of the addresses does not matter here, since one usable address is enough.
    CreateSchema();
    const TPaymentReminderSettings settings = FRepository->LoadSettings();
    if (!settings.Enabled)
        return 0;
    const TDateTime day = ServiceWholeDay(ADay);
    TPaymentReminders reminders = TPaymentReminderPlanner::Build(Receivables(day), settings, day, FRepository->SentHistory());
    if (reminders.isEmpty())
        return 0;
    // Read only once there is something to check, as the query covers every invoice of the
    // company.
    const QHash<int, TReminderInvoiceContact> invoices = ReminderInvoiceContacts(FInvoices->Connection(), FCompany.Id);
    QHash<int, bool> contractorUsable;
    // Negative answers are kept too, so a contractor that is missing or has no address is not
    // looked up again for its next invoice.
    const auto contractorHasAddress = [this, &contractorUsable](int AId) {
        if (AId <= 0)
            return false;
        const auto known = contractorUsable.constFind(AId);
        if (known != contractorUsable.constEnd())
            return known.value();
        TContractor contractor;
        const bool usable = Contractors().FindById(AId, contractor)
                            && (UsableReminderEmail(contractor.DocumentEmail) || UsableReminderEmail(contractor.Email));
        contractorUsable.insert(AId, usable);
        return usable;
    };
    // Runs parallel to reminders: entry i belongs to reminder i, so neither list may be reordered
    // before the final loop.
    QList<bool> addressed;
    addressed.reserve(reminders.size());
    for (const TPaymentReminder& r : reminders) {
        bool usable = false;
        int contractorId = r.Item.ContractorId;
        // Items without an invoice get the end iterator, the same as invoices not found, so one
        // test below covers both.
        const auto invoice = r.Item.InvoiceId > 0 ? invoices.constFind(r.Item.InvoiceId) : invoices.constEnd();
        if (invoice != invoices.constEnd()) {
            if (invoice->ContractorId > 0)
                contractorId = invoice->ContractorId;
            if (invoice->HasBuyer) {
                usable = std::any_of(invoice->Emails.begin(), invoice->Emails.end(), UsableReminderEmail);
                if (contractorId == 0)
                    contractorId = invoice->BuyerContractorId;
            }
        }
        addressed << (contractorHasAddress(contractorId) || usable);
    }
    SetSurplusWarnings(reminders, day);
    int count = 0;
    // Counts what could go out now. Of five reminders, one without an address and one with a
    // warning, three are counted.
    for (qsizetype i = 0; i < reminders.size(); ++i)
        if (addressed.at(i) && reminders.at(i).Warning.isEmpty())
            ++count;
    return count;
}

// Works in three steps: refusals that leave no history, the attempt itself, and the history entry.
// Errors of each step end up in ResultText instead of being thrown.
bool TPaymentReminderService::Send(TPaymentReminder& AReminder, const TMailSettings& AMailSettings)
{
    if (AReminder.Sent) {
        AReminder.ResultText = QStringLiteral("Przypomnienie zostało już wysłane.");
        return false;
    }
    if (!AReminder.Problem.isEmpty()) {
        AReminder.ResultText = AReminder.Problem;
        return false;
    }
    try {
        RequirePaymentReminderRight();
        CreateSchema();
        // The history is read anew because the reminder may have been prepared a while ago and the
        // same stage sent since. Setting Problem makes later calls refuse at once, without a
        // query.
        if (WasStageSent(FRepository->SentHistory(), AReminder.Item, AReminder.Stage)) {
            AReminder.Problem = Format(QStringLiteral("Etap „%s” został już wysłany - bez ponownej wysyłki."), StageText(AReminder.Stage));
            AReminder.ResultText = AReminder.Problem;
            return false;
        }
    } catch (const std::exception& e) {
        // Refused before any attempt: nothing to record.
        AReminder.ResultText = ReminderErrorText(e);
        return false;
    }

    // Built before the attempt, so success and failure are both recorded with the time at which
    // sending began.
    TPaymentReminderSent entry = SentEntryFor(AReminder, CurrentTime(), FCurrentUser);
    bool sent = false;
    FLastWorkingFolder.clear();
    try {
        // Declared outside the attachment block so that the folder lives until the mail has gone.
        // It is removed on leaving the try block, also when an exception is thrown.
        std::unique_ptr<TReminderWorkingFolder> folder;
        // Thrown rather than returned, so missing mail settings are recorded in the history as a
        // failed attempt.
        if (!AMailSettings.IsConfigured())
            throw EPaymentReminderError(QStringLiteral("Poczta firmy nie jest ustawiona - przypomnienia wysyła poczta firmy."));
        TMailMessage message;
        message.ToAddress = AReminder.Email;
        message.Subject = AReminder.Subject;
        message.Body = AReminder.Body;
        // Without a PDF writer or an invoice id, the mail goes out with no attachment, which is
        // not an error.
        if (AReminder.AttachInvoicePdf && FPdfWriter && AReminder.Item.InvoiceId > 0) {
            folder = std::make_unique<TReminderWorkingFolder>();
            FLastWorkingFolder = folder->Path();
            const QString file = QDir(folder->Path()).filePath(AReminder.AttachmentName());
            FPdfWriter(AReminder.Item.InvoiceId, file);
            message.Attachments << file;
        }
        const std::shared_ptr<IMailSender> sender = CheckedMailSender(FCompany.Id);
        // Captures local variables by reference, so a mail runner must finish this call before it
        // returns. An error in sending must also reach this thread, or the lines below would mark
        // the reminder as sent.
        const auto send = [&sender, &AMailSettings, &message] { sender->Send(AMailSettings, message); };
        if (FMailRunner)
            FMailRunner(send);
        else
            send();
        entry.Success = true;
        AReminder.Sent = true;
        const QString addresses = NormalizeEmailList(AReminder.Email);
        AReminder.ResultText = QStringLiteral("wysłano: ") + addresses;
        sent = true;
        LogInfoFmt(QStringLiteral("Wysłano przypomnienie o płatności (%s) faktury %s na adres %s (%s)."), StageText(AReminder.Stage),
                   AReminder.Item.Number, addresses, FCurrentUser);
    } catch (const std::exception& e) {
        // When the sending fails, Sent stays false and Problem stays empty, so the same reminder
        // can be sent again.
        entry.Success = false;
        entry.Message = ReminderErrorText(e);
        AReminder.ResultText = QStringLiteral("błąd: ") + entry.Message;
        LogWarningFmt(QStringLiteral("Nie wysłano przypomnienia o płatności faktury %s na adres %s: %s"), AReminder.Item.Number,
                      AReminder.Email, entry.Message);
    }
    try {
        FRepository->AddSent(entry);
    } catch (const std::exception& e) {
        // The mail went (or failed) already; a lost history row does not turn that around.
        const QString text = ReminderErrorText(e);
        AReminder.ResultText += QStringLiteral(" (nie zapisano historii: ") + text + QLatin1Char(')');
        LogWarningFmt(QStringLiteral("Nie zapisano historii przypomnienia faktury %s: %s"), AReminder.Item.Number, text);
    }
    return sent;
}

// The service is created inside the try block, so a null invoice store is also logged and gives 0.
// The caller cannot tell an error from "nothing pending"; only the log shows it.
int TPaymentReminderService::CountPending(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime ADay)
{
    try {
        TPaymentReminderService service(AInvoices, ACompany);
        return service.PendingCount(ADay);
    } catch (const std::exception& e) {
        LogWarningFmt(QStringLiteral("Przypomnienia o płatnościach (firma %s): %s"), ACompany.ShortName, ReminderErrorText(e));
        return 0;
    }
}
