/*
 * Decides whether an invoice may go by e-mail, builds the Polish message, sends it with its
 * attachments and records the attempt in a history table. Sending with or without preview, and
 * sending a pro forma, all run through SendDocument, which differs only by its flags and the PDF
 * writer it is given. Checks that can refuse come first, then the editor or an address check, and
 * only after that are files written and mail sent. Once that last stage starts, success and
 * failure alike lead to a history row. The log classes prepare their table on first use, so
 * building the service touches no schema.
 */
#include "invoices/windows/uInvoiceEmailService.h"
#include "platform/rtl/LibraryText.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTemporaryDir>

namespace {

// The name under which the migration steps are registered and later run. It must stay above
// kInvoiceEmailMigrationsRegistered: objects at namespace scope are initialised in order of
// definition, and that one's initialiser already uses this string.
const QString InvoiceEmailModule = QStringLiteral("FakturyEmail");

// Step 1 covers invoices only; the pro forma table comes from EnsureInvoiceTables. The column
// types come from the Db...Type helpers, which take the connection. The lengths 500, 300, 50 and
// 1000 are repeated as cuts in Add, so a change here needs a matching change there.
void CreateInvoiceEmailTableV1(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE faktura_email (id ") + DbIdentityKeyType(C) + QStringLiteral(", id_faktura ")
              + DbIntegerType(C) + QStringLiteral(" NOT NULL, data ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL, adres ")
              + DbVarCharType(C, 500) + QStringLiteral(" NOT NULL, temat ") + DbVarCharType(C, 300) + QStringLiteral(", uzytkownik ")
              + DbVarCharType(C, 50) + QStringLiteral(", wynik ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 0 NOT NULL, komunikat ")
              + DbVarCharType(C, 1000) + QStringLiteral(")"));
    // History selects by id_faktura alone, which is the lookup this index serves.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_email_faktura ON faktura_email (id_faktura)"));
}

// A separate step, so that tables made by step 1 gain the column too. It allows NULL, since rows
// written before it have no value and Add stores NULL for an empty kind.
void AddInvoiceEmailAttachmentV2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE faktura_email ADD zalacznik ") + DbVarCharType(C, 200));
}

// Runs the registration while the program's static objects are being initialised. EnsureSchema
// mentions the constant and also calls the function again, which does no harm because a second
// registration returns early.
const bool kInvoiceEmailMigrationsRegistered = RegisterInvoiceEmailMigrations();

// The program's own Exception gives its text as a QString, so it is tried first; other exceptions
// have only the bytes of what(), read here as UTF-8.
QString EmailErrorText(const std::exception& E)
{
    if (const auto* e = dynamic_cast<const Exception*>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

// The number as a file name part: letters and digits of ASCII, "-" and "_" stay; blanks, dots and
// slashes become "-", anything else "_".
QString EmailFileNamePart(const TInvoice& ADocument)
{
    // " FV/12 2024.ą" is trimmed and becomes "FV-12-2024-_". The mapping is not unique: "1/2" and
    // "1.2" both give "1-2". That does not matter here, as each send writes into a fresh folder.
    QString part;
    for (QChar c : ADocument.Number.trimmed()) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_')
            part += c;
        else if (u == ' ' || u == '.' || u == '/' || u == '\\')
            part += u'-';
        else
            part += u'_';
    }
    // A blank number leaves nothing to build from, so the document's Id stands in and the file
    // name still has a distinguishing part.
    return part.isEmpty() ? QString::number(ADocument.Id) : part;
}

// Zero stands for "no date" both in a term and in the result. Terms of 0, 45310 and 45300 give
// 45300: the first is skipped, the second is taken because nothing was found yet, the third is
// earlier. Callers leave out the due date line when the result is 0.
TDateTime EarliestDueDate(const TInvoice& ADocument)
{
    TDateTime due = 0;
    for (const TInvoicePaymentTerm& t : ADocument.PaymentTerms)
        if (t.DueDate > 0 && (due == 0 || t.DueDate < due))
            due = t.DueDate;
    return due;
}

QString EmailDate(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("yyyy.mm.dd"), AValue);
}

// Turns an empty text into a null variant, which Add writes as SQL NULL, and cuts other text to
// the column's length.
QVariant EmailNullable(const QString& AText, int ALength)
{
    return AText.isEmpty() ? QVariant() : QVariant(AText.left(ALength));
}

} // namespace

// The label for each format; efNone, like any value without a case of its own, is shown as a plain
// PDF.
QString EInvoiceFormatName(TEInvoiceFormat AFormat)
{
    switch (AFormat) {
    case TEInvoiceFormat::efZugferd: return QStringLiteral("PDF z XML (ZUGFeRD / Factur-X)");
    case TEInvoiceFormat::efXRechnung: return QStringLiteral("XRechnung");
    case TEInvoiceFormat::efPeppol: return QStringLiteral("Peppol BIS");
    default: return QStringLiteral("Zwykły PDF");
    }
}

bool HasEInvoiceFormat(TEInvoiceFormat AFormat)
{
    return AFormat != TEInvoiceFormat::efNone;
}

// May be called any number of times: HasModule stops the two steps from being added twice. It
// returns true on both paths, which lets it serve as the initialiser of a constant.
bool RegisterInvoiceEmailMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(InvoiceEmailModule))
        return true;
    m.AddProc(InvoiceEmailModule, 1, QStringLiteral("Historia wysyłek faktur e-mailem"), CreateInvoiceEmailTableV1);
    m.AddProc(InvoiceEmailModule, 2, QStringLiteral("Historia wysyłek faktur e-mailem: rodzaj załączników"), AddInvoiceEmailAttachmentV2);
    return true;
}

// ---- log ----------------------------------------------------------------------------------------------

TInvoiceEmailLog::TInvoiceEmailLog(TDbConnection* AConnection, bool AProforma)
    : FConnection(AConnection), FProforma(AProforma),
      FTable(AProforma ? QStringLiteral("faktura_proforma_email") : QStringLiteral("faktura_email")),
      FKeyColumn(AProforma ? QStringLiteral("id_faktura_proforma") : QStringLiteral("id_faktura"))
{
    // The table and key column are already chosen by the initialiser list; without a connection
    // the object is refused here, so the other methods dereference FConnection without testing it.
    if (!AConnection)
        throw EInvoiceEmailError(QStringLiteral("Brak połączenia z bazą danych (historia wysyłek faktur)."));
}

std::unique_ptr<TInvoiceEmailLog> TInvoiceEmailLog::CreateForProformas(TDbConnection* AConnection)
{
    return std::make_unique<TInvoiceEmailLog>(AConnection, true);
}

// Add and History call this first. The ready flag belongs to one log object and is set only at the
// end, so a failed attempt is tried again on the next call.
void TInvoiceEmailLog::EnsureSchema()
{
    if (FSchemaReady)
        return;
    (void)kInvoiceEmailMigrationsRegistered;
    // The pro forma table is part of the general invoice schema, not of this module's migrations.
    // The schema error is rethrown as EInvoiceEmailError, so both branches report a failed
    // preparation with the same type.
    if (FProforma) {
        try {
            EnsureInvoiceTables(FConnection);
        } catch (const EInvoiceSchemaError& e) {
            throw EInvoiceEmailError(e.Message());
        }
    } else {
        RegisterInvoiceEmailMigrations();
        QString error;
        // The migrator reports failure by its result and a text; this turns it into an exception
        // like the other branch.
        if (!TDbMigrator::Global().MigrateModule(*FConnection, InvoiceEmailModule, error))
            throw EInvoiceEmailError(error);
    }
    FSchemaReady = true;
}

void TInvoiceEmailLog::Add(const TInvoiceEmailLogEntry& AEntry)
{
    EnsureSchema();
    // Only the table and key column names are joined into the SQL, and both come from constants
    // picked in the constructor; the values go in as parameters. The pro forma statement has no
    // zalacznik, so this choice must agree with the FProforma test further down, which binds that
    // parameter.
    TDbQuery q(*FConnection,
               QStringLiteral("INSERT INTO ") + FTable + QStringLiteral(" (") + FKeyColumn
                   + (FProforma ? QStringLiteral(", data, adres, temat, uzytkownik, wynik, komunikat) VALUES (:id_dokumentu, :data, :adres, "
                                                 ":temat, :uzytkownik, :wynik, :komunikat)")
                                : QStringLiteral(", data, adres, temat, uzytkownik, wynik, komunikat, zalacznik) VALUES (:id_dokumentu, "
                                                 ":data, :adres, :temat, :uzytkownik, :wynik, :komunikat, :zalacznik)")));
    q.ParamByName(QStringLiteral("id_dokumentu")).SetAsInteger(AEntry.InvoiceId);
    // An entry without a time is dated now.
    q.ParamByName(QStringLiteral("data")).SetAsDateTime(AEntry.SentAt > 0 ? AEntry.SentAt : Now());
    // Texts are cut to the widths of the faktura_email columns; a long list of recipients is
    // stored shortened rather than exceeding the column.
    q.ParamByName(QStringLiteral("adres")).SetAsString(AEntry.Address.left(500));
    q.ParamByName(QStringLiteral("temat")).SetAsString(AEntry.Subject.left(300));
    q.ParamByName(QStringLiteral("uzytkownik")).SetAsString(AEntry.UserName.left(50));
    q.ParamByName(QStringLiteral("wynik")).SetAsSmallInt(AEntry.Success ? 1 : 0);
    const QVariant message = EmailNullable(AEntry.Message, 1000);
    // NULL is set with an explicit text type, since a null value carries no type of its own.
    if (message.isNull())
        q.ParamByName(QStringLiteral("komunikat")).SetNull(TFieldType::WideString);
    else
        q.ParamByName(QStringLiteral("komunikat")).SetAsString(message.toString());
    if (!FProforma) {
        const QVariant kind = EmailNullable(AEntry.Attachment, 200);
        if (kind.isNull())
            q.ParamByName(QStringLiteral("zalacznik")).SetNull(TFieldType::WideString);
        else
            q.ParamByName(QStringLiteral("zalacznik")).SetAsString(kind.toString());
    }
    q.ExecSQL();
}

// Newest first, with the higher id first among rows of the same time; HistoryText depends on this
// order. The key column is read under the alias id_dokumentu, so the same reading code serves both
// tables.
TInvoiceEmailLogEntries TInvoiceEmailLog::History(int AInvoiceId)
{
    EnsureSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, ") + FKeyColumn
                                 + QStringLiteral(" AS id_dokumentu, data, adres, temat, uzytkownik, wynik, komunikat")
                                 + (FProforma ? QString() : QStringLiteral(", zalacznik")) + QStringLiteral(" FROM ") + FTable
                                 + QStringLiteral(" WHERE ") + FKeyColumn + QStringLiteral(" = :id_dokumentu ORDER BY data DESC, id DESC"));
    q.ParamByName(QStringLiteral("id_dokumentu")).SetAsInteger(AInvoiceId);
    q.Open();
    TInvoiceEmailLogEntries entries;
    for (; !q.Eof(); q.Next()) {
        TInvoiceEmailLogEntry e;
        e.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
        e.InvoiceId = q.FieldByName(QStringLiteral("id_dokumentu")).AsInteger();
        e.SentAt = q.FieldByName(QStringLiteral("data")).AsDateTime();
        e.Address = q.FieldByName(QStringLiteral("adres")).AsString();
        e.Subject = q.FieldByName(QStringLiteral("temat")).AsString();
        e.UserName = q.FieldByName(QStringLiteral("uzytkownik")).AsString();
        e.Success = q.FieldByName(QStringLiteral("wynik")).AsInteger() == 1;
        e.Message = q.FieldByName(QStringLiteral("komunikat")).AsString();
        // Mirrors the SELECT: for pro formas the column was not asked for, so Attachment stays
        // empty.
        if (!FProforma)
            e.Attachment = q.FieldByName(QStringLiteral("zalacznik")).AsString();
        entries << e;
    }
    return entries;
}

// Keeps the order it is given, so pass it what History returns. Failed attempts are skipped and do
// not count towards the limit: with A sent, B failed, then C, D and E sent, the text lists A, C
// and D.
QString TInvoiceEmailLog::HistoryText(const TInvoiceEmailLogEntries& AEntries)
{
    QStringList items;
    for (const TInvoiceEmailLogEntry& e : AEntries) {
        if (!e.Success)
            continue;
        QString item = DateTimeToText(e.SentAt) + QStringLiteral(" - ") + e.Address;
        if (!e.Attachment.isEmpty())
            item += QStringLiteral(" (") + e.Attachment + QLatin1Char(')');
        items << item;
        if (items.size() == 3)
            break;
    }
    return items.isEmpty() ? QString() : QStringLiteral("Wysłano wcześniej: ") + items.join(QStringLiteral("; "));
}

// ---- service ------------------------------------------------------------------------------------------

TInvoiceEmailService::TInvoiceEmailService(TDbConnection* AConnection, TProgramParameters* AParameters, const TCompany& ACompany,
                                           bool AKsefActive, TDateTime AObligationDate, const QString& AUserLogin,
                                           TContractorRepository* AContractors)
    : FConnection(AConnection), FParameters(AParameters), FCompany(ACompany), FKsefActive(AKsefActive),
      FObligationDate(AObligationDate), FUserLogin(AUserLogin), FContractors(AContractors),
      FLog(std::make_unique<TInvoiceEmailLog>(AConnection))
{
}

TInvoiceEmailService::~TInvoiceEmailService() = default;

// Created on first use and then kept, so the reference stays valid as long as the service does.
TInvoiceEmailLog& TInvoiceEmailService::ProformaLog()
{
    if (!FProformaLog)
        FProformaLog = TInvoiceEmailLog::CreateForProformas(FConnection);
    return *FProformaLog;
}

// Returns the reason for refusing, or an empty text when the invoice may go. The order matters:
// state and origin are tested before the buyer, and the buyer before KSeF.
QString TInvoiceEmailService::InvoiceEmailRefusal(const TInvoice& AInvoice) const
{
    if (AInvoice.State != TInvoiceState::isIssued)
        return QStringLiteral("E-mailem można wysłać tylko fakturę wystawioną.");
    if (AInvoice.External || AInvoice.ExternalFromKsef)
        return QStringLiteral("Faktura wystawiona poza programem - wyślij ją z programu, w którym ją wystawiono.");
    // A buyer with an EU VAT number, another foreign identifier or none is accepted here, before
    // the KSeF tests, even if the invoice has a KSeF record. An invoice without a buyer party, or
    // with another identifier type, goes on to those tests.
    if (AInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TTaxIdType type = AInvoice.Party(TInvoicePartyKind::ipkBuyer).TaxIdType;
        if (type == TTaxIdType::tiEuVat || type == TTaxIdType::tiOther || type == TTaxIdType::tiNone)
            return {};
    }
    if (AInvoice.Ksef.Exists)
        return QStringLiteral("Faktura jest kierowana do KSeF - nabywca odbiera ją w KSeF. E-mailem wysyła się faktury dla konsumentów i "
                              "nabywców zagranicznych oraz faktury spoza KSeF.");
    // Without a KSeF record the obligation date decides, by whole days: an invoice issued on that
    // very day is refused whatever its hour, one from the day before passes. A date of 0 switches
    // the test off.
    if (FKsefActive && FObligationDate > 0 && DateOf(AInvoice.IssueDate) >= DateOf(FObligationDate))
        return Format(QStringLiteral("Faktura jest kierowana do KSeF (obowiązek od %s) - nabywca odbierze ją w KSeF. E-mailem wysyła się "
                                     "faktury dla konsumentów i nabywców zagranicznych oraz faktury spoza KSeF."),
                      DateToText(FObligationDate));
    return {};
}

// AReason is overwritten each time and is empty exactly when the result is true. SendDocument
// passes its status here, so the reason reaches the user directly.
bool TInvoiceEmailService::CanSend(const TInvoice& AInvoice, QString& AReason)
{
    AReason = InvoiceEmailRefusal(AInvoice);
    return AReason.isEmpty();
}

QString TInvoiceEmailService::BlockedReason()
{
    return MailSendingBlockReason(FCompany.Id);
}

// Tries three sources in turn: the contractor's address for documents, the first valid contact of
// the buyer on the invoice, then the contractor's general address. The result is empty when none
// is valid.
QString TInvoiceEmailService::RecipientAddress(const TInvoice& AInvoice) const
{
    QString email, documentEmail;
    // The contractor is looked up only with a repository and a positive id; otherwise, or when the
    // record is not found, only the contacts on the invoice remain.
    if (FContractors && AInvoice.ContractorId > 0) {
        TContractor c;
        if (FContractors->FindById(AInvoice.ContractorId, c)) {
            email = c.Email;
            documentEmail = c.DocumentEmail;
        }
    }
    // This source may hold several addresses, so it is checked and normalised as a list; the two
    // that follow must be a single address.
    if (IsValidEmailList(documentEmail))
        return NormalizeEmailList(documentEmail);
    if (AInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        for (const TPartyContact& contact : AInvoice.Party(TInvoicePartyKind::ipkBuyer).Contacts)
            if (uMailSettings::IsValidEmail(contact.Email))
                return contact.Email.trimmed();
    }
    return uMailSettings::IsValidEmail(email) ? email.trimmed() : QString();
}

// The company's full name, or its short name when the full one is blank. Both may be blank, so the
// callers test for an empty result before adding a separator or a line.
QString TInvoiceEmailService::Signature() const
{
    const QString name = FCompany.Name.trimmed();
    return name.isEmpty() ? FCompany.ShortName.trimmed() : name;
}

QStringList TInvoiceEmailService::BodyEnd(const TInvoice&) const
{
    // The empty first element becomes a blank line between the text and the closing words.
    QStringList lines{QString(), QStringLiteral("Pozdrawiamy")};
    if (!Signature().isEmpty())
        lines << Signature();
    return lines;
}

// Gives a draft: with preview the editor may change it before it is sent. The subject reads "kind
// number - signature", without the dash when there is no signature.
TMailMessage TInvoiceEmailService::InvoiceMailMessage(const TInvoice& AInvoice) const
{
    const QString signature = Signature();
    const QString kind = InvoiceKindName(AInvoice.Kind);
    TMailMessage m;
    m.Subject = Format(QStringLiteral("%s %s"), kind, AInvoice.Number) + (signature.isEmpty() ? QString() : QStringLiteral(" - ") + signature);
    QStringList body{QStringLiteral("Dzień dobry,"), QString(),
                     Format(QStringLiteral("w załączniku przesyłamy dokument: %s nr %s z dnia %s na kwotę %s %s."), kind.toLower(),
                            AInvoice.Number, EmailDate(AInvoice.IssueDate), FormatCurr(QStringLiteral("#,##0.00"), AInvoice.TotalGross),
                            AInvoice.CurrencyCode)};
    // Left out when no payment term has a date.
    if (const TDateTime due = EarliestDueDate(AInvoice); due > 0)
        body << Format(QStringLiteral("Termin płatności: %s."), EmailDate(due));
    if (!AInvoice.Ksef.KsefNumber.isEmpty())
        body << Format(QStringLiteral("Numer faktury w KSeF: %s."), AInvoice.Ksef.KsefNumber);
    body << BodyEnd(AInvoice);
    m.Body = body.join(QStringLiteral("\r\n"));
    // May be empty; SendDocument deals with that according to whether the user sees the editor.
    m.ToAddress = RecipientAddress(AInvoice);
    return m;
}

// Follows the invoice message, but with a fixed document name, no KSeF number, and a sentence
// saying that a pro forma is not a VAT invoice.
TMailMessage TInvoiceEmailService::ProformaMailMessage(const TInvoice& AProforma) const
{
    const QString signature = Signature();
    TMailMessage m;
    m.Subject = Format(QStringLiteral("Faktura pro forma %s"), AProforma.Number) + (signature.isEmpty() ? QString() : QStringLiteral(" - ") + signature);
    QStringList body{QStringLiteral("Dzień dobry,"), QString(),
                     Format(QStringLiteral("w załączniku przesyłamy fakturę pro forma nr %s z dnia %s na kwotę %s %s."), AProforma.Number,
                            EmailDate(AProforma.IssueDate), FormatCurr(QStringLiteral("#,##0.00"), AProforma.TotalGross),
                            AProforma.CurrencyCode)};
    if (const TDateTime due = EarliestDueDate(AProforma); due > 0)
        body << Format(QStringLiteral("Termin płatności: %s."), EmailDate(due));
    body << QStringLiteral("Faktura pro forma nie jest fakturą VAT - fakturę wystawimy po otrzymaniu zapłaty lub wykonaniu dostawy (usługi).");
    body << BodyEnd(AProforma);
    m.Body = body.join(QStringLiteral("\r\n"));
    m.ToAddress = RecipientAddress(AProforma);
    return m;
}

// For the number "FV/12/2024" this gives "Faktura_FV-12-2024.pdf".
QString TInvoiceEmailService::InvoicePdfFileName(const TInvoice& AInvoice)
{
    return QStringLiteral("Faktura_") + EmailFileNamePart(AInvoice) + QStringLiteral(".pdf");
}

QString TInvoiceEmailService::ProformaPdfFileName(const TInvoice& AProforma)
{
    return QStringLiteral("Proforma_") + EmailFileNamePart(AProforma) + QStringLiteral(".pdf");
}

bool TInvoiceEmailService::Send(const TInvoice& AInvoice, QString& AStatus, bool& AIsError)
{
    return SendDocument(AInvoice, false, true, FPdfWriter, AStatus, AIsError);
}

// The caller supplies the PDF writer here, while the two invoice methods use the one set through
// PdfWriter().
bool TInvoiceEmailService::SendProforma(const TInvoice& AProforma, const TInvoicePdfWriteProc& APdfWriter, QString& AStatus, bool& AIsError)
{
    return SendDocument(AProforma, true, true, APdfWriter, AStatus, AIsError);
}

// With no editor to correct the address, the send depends on RecipientAddress finding a valid one.
bool TInvoiceEmailService::SendWithoutPreview(const TInvoice& AInvoice, QString& AStatus, bool& AIsError)
{
    return SendDocument(AInvoice, false, false, FPdfWriter, AStatus, AIsError);
}

// Does nothing until a settings hook has been set.
void TInvoiceEmailService::EditSettings()
{
    if (FSettingsEditor)
        FSettingsEditor();
}

bool TInvoiceEmailService::SendDocument(const TInvoice& ADocument, bool AProforma, bool APreview, const TInvoicePdfWriteProc& AWriter,
                                        QString& AStatus, bool& AIsError)
{
    AStatus.clear();
    // Failure is assumed from the start, so an early return needs only a status text. The flag is
    // cleared in three cases: a silent stop by the attachment hook, a send abandoned in the
    // editor, and success.
    AIsError = true;
    if (const QString blocked = BlockedReason(); !blocked.isEmpty()) {
        AStatus = blocked;
        return false;
    }
    // Sending is a right of its own, asked of the signed-in user as stored now.
    if (!SessionHasRight(QStringLiteral("INVOICES"), TUserPermission::upSend)) {
        AStatus = NoPermissionMessage(TUserPermission::upSend);
        return false;
    }
    // The refusal rules concern invoices; pro formas skip them. CanSend has already put the reason
    // into AStatus.
    if (!AProforma && !CanSend(ADocument, AStatus))
        return false;
    TMailSettings settings;
    QString loadError;
    TMailSettingsStore::Load(FParameters, FCompany.Id, settings, loadError);
    if (!settings.IsConfigured()) {
        AStatus = QStringLiteral("Poczta firmy nie jest ustawiona - ustaw ją przyciskiem „Poczta...”.");
        return false;
    }
    if (!loadError.isEmpty()) {
        AStatus = loadError;
        return false;
    }
    // Stays at its defaults for pro formas and when no hook is set, which means the PDF alone and
    // no kind in the history.
    TInvoiceEmailAttachmentPlan plan;
    if (!AProforma && FAttachments) {
        QString error;
        if (!FAttachments(ADocument, APreview, plan, error)) {
            AStatus = error;
            // An empty error text means the hook stopped the send quietly, so the window is not
            // told of an error.
            AIsError = !error.isEmpty();
            return false;
        }
    }
    // ReplacePdf counts only together with a writer; a plan that sets it without one still sends
    // the PDF.
    const bool ownFilesOnly = plan.Writer && plan.ReplacePdf;
    const QString word = AProforma ? QStringLiteral("pro formę") : QStringLiteral("fakturę");
    TInvoiceEmailLog& log = AProforma ? ProformaLog() : *FLog;
    TMailMessage message = AProforma ? ProformaMailMessage(ADocument) : InvoiceMailMessage(ADocument);
    const QString fileName = AProforma ? ProformaPdfFileName(ADocument) : InvoicePdfFileName(ADocument);
    QStringList names;
    if (!ownFilesOnly)
        names << fileName;
    // These names are only shown in the editor. The files really attached are the paths the writer
    // returns later, so the plan has to keep the two in step.
    if (plan.Writer)
        names << plan.Names;

    if (APreview) {
        QString history;
        try {
            history = TInvoiceEmailLog::HistoryText(log.History(ADocument.Id));
        } catch (const std::exception& e) {
            // The history only informs the user; the send goes on without it.
            LogWarningFmt(QStringLiteral("Historia wysyłek dokumentu %s niedostępna: %s"), ADocument.Number, EmailErrorText(e));
        }
        // The editor changes the message in place, so what follows uses its address, subject and
        // text. Without an editor, or when it returns false, the send ends like a cancellation: no
        // status, no error and no history row.
        if (!FComposer || !FComposer(message, names.join(QStringLiteral(", ")), history)) {
            AStatus.clear();
            AIsError = false;
            return false;
        }
    } else if (!IsValidEmailList(message.ToAddress)) {
        AStatus = Format(QStringLiteral("Brak adresu e-mail nabywcy faktury %s - uzupełnij go w kartotece kontrahentów."), ADocument.Number);
        return false;
    }

    // Filled after the editor has closed, so the history shows the address and subject actually
    // used rather than the draft's.
    TInvoiceEmailLogEntry entry;
    entry.InvoiceId = ADocument.Id;
    entry.SentAt = Now();
    entry.Address = NormalizeEmailList(message.ToAddress);
    entry.Subject = message.Subject;
    entry.UserName = FUserLogin;
    entry.Attachment = plan.Kind;
    const QString kindSuffix = plan.Kind.isEmpty() ? QString() : QStringLiteral(" (") + plan.Kind + QLatin1Char(')');
    bool sent = false;
    // A private folder (0700, unpredictable name); removing it unlinks what is inside without following links.
    std::unique_ptr<QTemporaryDir> folder;
    try {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/QEV-Faktura-XXXXXX"));
        // QTemporaryDir reports a failed creation through isValid, not by throwing. Raising it
        // here leads to the handler below, so this failure too is shown, logged and recorded.
        if (!folder->isValid())
            throw EInvoiceEmailError(QStringLiteral("Nie można utworzyć folderu tymczasowego załącznika: ") + LibraryErrorText(folder->errorString(), QStringLiteral("brak miejsca albo uprawnień w folderze tymczasowym")));
        FLastTempFolder = folder->path();
        QStringList attachments;
        if (!ownFilesOnly) {
            const QString path = QDir(folder->path()).filePath(fileName);
            // Tested only when the PDF is wanted; a plan that replaces it needs no PDF writer.
            if (!AWriter)
                throw EInvoiceEmailError(QStringLiteral("Brak wydruku dokumentu do załącznika."));
            AWriter(ADocument, path);
            attachments << path;
        }
        if (plan.Writer)
            attachments << plan.Writer(folder->path());
        message.Attachments = attachments;
        // Qt keeps override cursors on a stack, so this call needs exactly one restore. The inner
        // handler does it for a failed send and rethrows to the outer one; the line after the
        // block does it for a successful send.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            CheckedMailSender(FCompany.Id)->Send(settings, message);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // Reached only when Send returned without an exception; until then the entry and the
        // result both say "not sent".
        entry.Success = true;
        sent = true;
        AIsError = false;
        AStatus = Format(QStringLiteral("Wysłano %s %s na adres %s%s."), word, ADocument.Number, entry.Address, kindSuffix);
        LogInfoFmt(QStringLiteral("Wysłano e-mailem %s %s na adres %s%s (%s)."), word, ADocument.Number, entry.Address, kindSuffix,
                   FUserLogin);
    } catch (const std::exception& e) {
        // AIsError still holds the true set at the start, so only the texts need filling in.
        entry.Success = false;
        entry.Message = EmailErrorText(e);
        AStatus = entry.Message;
        LogWarningFmt(QStringLiteral("Nie wysłano e-mailem dokumentu %s na adres %s: %s"), ADocument.Number, entry.Address, entry.Message);
    }
    try {
        // Add may raise as well, for example when the table cannot be prepared, and by now the
        // result in sent is settled.
        log.Add(entry);
    } catch (const std::exception& e) {
        // The mail went (or failed) already; a lost history row must not turn that around.
        LogWarningFmt(QStringLiteral("Nie zapisano historii wysyłki dokumentu %s: %s"), ADocument.Number, EmailErrorText(e));
    }
    // The files had to last until Send returned, so the folder is removed only here, after success
    // and failure alike. The pointer is null if creating the object itself threw.
    if (folder)
        folder->remove(); // a failure to delete leaves only a private folder behind
    return sent;
}
