/*
 * Stores one company's reminder settings and its log of reminder e-mails in two database tables,
 * and creates those tables as a migration step. The company id is fixed at construction and
 * NewQuery binds it to each statement the repository runs, so reads and writes stay within that
 * company. CreateSchema has to have succeeded on the database before the other methods can find
 * their tables. Settings are read as defaults overlaid with the stored row, and checked for rights
 * and content before they are written. The log grows by one row per AddSent call, and both history
 * methods build their own SELECT and leave the row mapping to ReadHistory.
 */
#include "finance/settlements/uPaymentReminderRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "users/uUsers.h"

#include <cmath>

namespace {

// CreateSchema hands this name to the migrator, so it has to equal the name the steps are
// registered under.
const QString ReminderModule = QStringLiteral("Windykacja");

// Ends in a comma on purpose: the caller must append at least one more column. The body column is
// left out so that SentHistory can skip the long texts.
const QString ReminderHistoryColumns = QStringLiteral(
    "id, id_faktura, id_kr_rozrachunek, id_kontrahent, numer_dokumentu, kontrahent, nip, termin, kwota, waluta, etap_rodzaj, etap_dni, "
    "na_dzien, data, adres, temat, ");

// The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes 45000.
TDateTime ReminderStoreDay(TDateTime AValue) { return std::floor(AValue); }

// A limit of 0 or less binds the text uncut. The limits passed in repeat the column widths of
// CreatePaymentReminderTablesV3, so widening a column means changing both places.
void BindReminderText(TDbQuery& AQuery, const QString& AName, const QString& AValue, int AMaxLength)
{
    SetParamText(AQuery, AName, AMaxLength > 0 ? AValue.left(AMaxLength) : AValue);
}

} // namespace

// SaveSettings and AddSent call this before they touch the database; the reading methods and
// CreateSchema do not.
void RequirePaymentReminderRight()
{
    RequireSessionRight<EPaymentReminderError>(QStringLiteral("SETTLEMENTS"), TUserPermissions{upEdit}, NoPermissionMessage(upEdit));
}

void CreatePaymentReminderTablesV3(TDbConnection& C)
{
    // The unique constraint on id_firma backs the choice between UPDATE and INSERT in
    // SaveSettings: a second settings row for the same company is refused by the database. The
    // defaults of the columns describe a company with reminders off, the stage before the due date
    // on and 3 days ahead, as in TPaymentReminderSettings.
    C.ExecSQL(QStringLiteral("CREATE TABLE windykacja_przypomnienie_ustawienie (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, wlaczone SMALLINT DEFAULT 0 NOT NULL, przed_terminem SMALLINT DEFAULT 1 NOT NULL, "
                               "dni_przed INTEGER DEFAULT 3 NOT NULL, etapy_po ")
              + DbVarCharType(C, 100) + QStringLiteral(", temat_przed ") + DbVarCharType(C, 300) + QStringLiteral(", tresc_przed ")
              + DbTextType(C) + QStringLiteral(", temat_po ") + DbVarCharType(C, 300) + QStringLiteral(", tresc_po ") + DbTextType(C)
              + QStringLiteral(", dolacz_pdf SMALLINT DEFAULT 0 NOT NULL, uzytkownik ") + DbVarCharType(C, 100)
              + QStringLiteral(", data_zmiany ") + DbDateTimeType(C)
              + QStringLiteral(", CONSTRAINT fk_windykacja_przypomnienie_ustawienie_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_windykacja_przypomnienie_ustawienie_firma UNIQUE (id_firma))"));
    // Of the ids only id_firma is a foreign key; invoice, settlement and contractor are plain
    // nullable numbers, so this table neither blocks their deletion nor loses rows by it. Number,
    // party, tax id and amount are therefore copied into the row. The check on etap_rodzaj admits
    // exactly the codes 1 and 2 that StageKindToCode gives, so a new stage kind needs a new
    // constraint too.
    C.ExecSQL(QStringLiteral("CREATE TABLE windykacja_przypomnienie (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, id_faktura INTEGER, id_kr_rozrachunek INTEGER, id_kontrahent INTEGER, "
                               "numer_dokumentu ")
              + DbVarCharType(C, 256) + QStringLiteral(" NOT NULL, kontrahent ") + DbVarCharType(C, 512) + QStringLiteral(", nip ")
              + DbVarCharType(C, 20) + QStringLiteral(", termin ") + DbDateTimeType(C)
              + QStringLiteral(" NOT NULL, kwota DECIMAL(18,2), waluta ") + DbVarCharType(C, 3)
              + QStringLiteral(", etap_rodzaj SMALLINT NOT NULL, etap_dni INTEGER NOT NULL, na_dzien ") + DbDateTimeType(C)
              + QStringLiteral(" NOT NULL, data ") + DbDateTimeType(C) + QStringLiteral(" NOT NULL, adres ") + DbVarCharType(C, 500)
              + QStringLiteral(", temat ") + DbVarCharType(C, 300) + QStringLiteral(", tresc ") + DbTextType(C)
              + QStringLiteral(", wynik SMALLINT DEFAULT 0 NOT NULL, komunikat ") + DbVarCharType(C, 1000) + QStringLiteral(", uzytkownik ")
              + DbVarCharType(C, 100)
              + QStringLiteral(", CONSTRAINT fk_windykacja_przypomnienie_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT ck_windykacja_przypomnienie_etap CHECK (etap_rodzaj BETWEEN 1 AND 2))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_windykacja_przypomnienie_faktura ON windykacja_przypomnienie (id_faktura)"));
    // Follows the shape of the query in History: equality on the company first, then a range on
    // the date.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_windykacja_przypomnienie_firma_data ON windykacja_przypomnienie (id_firma, data)"));
}

// The connection is kept as a plain pointer and never deleted here, so it must outlive the
// repository.
TPaymentReminderRepository::TPaymentReminderRepository(TDbConnection* AConnection, int ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Przypomnienia o płatnościach wymagają połączenia z bazą danych."));
    if (FCompanyId < 1)
        throw EPaymentReminderError(QStringLiteral("Wybierz firmę - przypomnienia o płatnościach dotyczą wybranej firmy."));
}

// The SQL passed in must contain :id_firma. The caller binds the remaining parameters and then
// opens or executes the query, which works on the repository's connection.
std::unique_ptr<TDbQuery> TPaymentReminderRepository::NewQuery(const QString& ASql)
{
    auto q = std::make_unique<TDbQuery>(*FConnection, ASql);
    SetParamInt(*q, QStringLiteral("id_firma"), FCompanyId);
    return q;
}

void TPaymentReminderRepository::CreateSchema()
{
    // Registration comes before MigrateModule, since the migrator can run only steps it knows. A
    // failed migration is reported by a false result with a text, which is turned into an
    // exception here.
    RegisterDebtLetterMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, ReminderModule, error))
        throw EPaymentReminderError(error);
}

// Tells a company with a saved row from one that LoadSettings merely answers with defaults.
bool TPaymentReminderRepository::HasSettings()
{
    auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie_ustawienie WHERE id_firma = :id_firma"));
    q->Open();
    return !q->Eof() && q->Fields(0).AsInteger() > 0;
}

TPaymentReminderSettings TPaymentReminderRepository::LoadSettings()
{
    // Starting from the defaults means that a missing row, an unreadable stage list or a blank
    // template each leave a usable value behind.
    TPaymentReminderSettings s = DefaultReminderSettings();
    auto q = NewQuery(QStringLiteral("SELECT wlaczone, przed_terminem, dni_przed, etapy_po, temat_przed, tresc_przed, temat_po, tresc_po, "
                                     "dolacz_pdf FROM windykacja_przypomnienie_ustawienie WHERE id_firma = :id_firma"));
    q->Open();
    if (q->Eof())
        return s;
    const TDbRow row(*q);
    // Exactly 1 counts as on; a stored 0 or 2 both read as off. The other two flags follow the
    // same rule.
    s.Enabled = row.Int("wlaczone") == 1;
    s.BeforeDue = row.Int("przed_terminem") == 1;
    s.DaysBeforeDue = row.Int("dni_przed");
    // A stored text that no longer parses keeps the default stages.
    TPaymentReminderDays days;
    QString error;
    // Parsed into a separate list, so a parse that fails halfway cannot leave part of its days in
    // the settings.
    if (TryParseStageDays(row.Text("etapy_po"), days, error))
        s.AfterDueDays = days;
    // A column that is blank or holds only spaces keeps the default text; anything else replaces
    // it untrimmed, with the line breaks and spaces it was stored with.
    const auto take = [&row](const char* AColumn, QString& AText) {
        const QString stored = row.Text(AColumn);
        if (!stored.trimmed().isEmpty())
            AText = stored;
    };
    take("temat_przed", s.SubjectBefore);
    take("tresc_przed", s.BodyBefore);
    take("temat_po", s.SubjectAfter);
    take("tresc_po", s.BodyAfter);
    s.AttachInvoicePdf = row.Int("dolacz_pdf") == 1;
    return s;
}

void TPaymentReminderRepository::SaveSettings(const TPaymentReminderSettings& ASettings, const QString& AUser)
{
    // The right is checked first, then the content, and both raise before any SQL is run, so a
    // refused save leaves the stored row as it was.
    RequirePaymentReminderRight();
    const QString error = SettingsError(ASettings);
    if (!error.isEmpty())
        throw EPaymentReminderError(error);
    // Both statements use the same parameter names, so the single block of bindings below serves
    // either one. A new setting has to be added to both texts, to the bindings and to
    // LoadSettings.
    const QString sql = HasSettings()
                            ? QStringLiteral("UPDATE windykacja_przypomnienie_ustawienie SET wlaczone = :wlaczone, przed_terminem = :przed_terminem, "
                                             "dni_przed = :dni_przed, etapy_po = :etapy_po, temat_przed = :temat_przed, tresc_przed = :tresc_przed, "
                                             "temat_po = :temat_po, tresc_po = :tresc_po, dolacz_pdf = :dolacz_pdf, uzytkownik = :uzytkownik, "
                                             "data_zmiany = :data_zmiany WHERE id_firma = :id_firma")
                            : QStringLiteral("INSERT INTO windykacja_przypomnienie_ustawienie (id_firma, wlaczone, przed_terminem, dni_przed, etapy_po, "
                                             "temat_przed, tresc_przed, temat_po, tresc_po, dolacz_pdf, uzytkownik, data_zmiany) VALUES (:id_firma, "
                                             ":wlaczone, :przed_terminem, :dni_przed, :etapy_po, :temat_przed, :tresc_przed, :temat_po, :tresc_po, "
                                             ":dolacz_pdf, :uzytkownik, :data_zmiany)");
    auto q = NewQuery(sql);
    SetParamSmallInt(*q, QStringLiteral("wlaczone"), ASettings.Enabled ? 1 : 0);
    SetParamSmallInt(*q, QStringLiteral("przed_terminem"), ASettings.BeforeDue ? 1 : 0);
    SetParamSmallInt(*q, QStringLiteral("dolacz_pdf"), ASettings.AttachInvoicePdf ? 1 : 0);
    SetParamInt(*q, QStringLiteral("dni_przed"), ASettings.DaysBeforeDue);
    // The list is stored as text and read back by TryParseStageDays, so what StageDaysText writes
    // must stay parsable there; otherwise the next load falls back to the default stages.
    SetParamText(*q, QStringLiteral("etapy_po"), StageDaysText(ASettings.AfterDueDays));
    // Subjects are trimmed here, while the bodies are handed over as they are.
    SetParamText(*q, QStringLiteral("temat_przed"), ASettings.SubjectBefore.trimmed());
    SetParamText(*q, QStringLiteral("temat_po"), ASettings.SubjectAfter.trimmed());
    SetParamText(*q, QStringLiteral("tresc_przed"), ASettings.BodyBefore, true);
    SetParamText(*q, QStringLiteral("tresc_po"), ASettings.BodyAfter, true);
    SetParamText(*q, QStringLiteral("uzytkownik"), AUser.left(100));
    SetParamDateTime(*q, QStringLiteral("data_zmiany"), Now());
    q->ExecSQL();
}

// Inserts a new row on each call and never updates one, so a failed attempt followed by a
// successful one for the same stage leaves two rows.
void TPaymentReminderRepository::AddSent(const TPaymentReminderSent& AEntry)
{
    RequirePaymentReminderRight();
    auto q = NewQuery(QStringLiteral(
        "INSERT INTO windykacja_przypomnienie (id_firma, id_faktura, id_kr_rozrachunek, id_kontrahent, numer_dokumentu, kontrahent, nip, "
        "termin, kwota, waluta, etap_rodzaj, etap_dni, na_dzien, data, adres, temat, tresc, wynik, komunikat, uzytkownik) VALUES (:id_firma, "
        ":id_faktura, :id_kr_rozrachunek, :id_kontrahent, :numer_dokumentu, :kontrahent, :nip, :termin, :kwota, :waluta, :etap_rodzaj, "
        ":etap_dni, :na_dzien, :data, :adres, :temat, :tresc, :wynik, :komunikat, :uzytkownik)"));
    SetParamInt(*q, QStringLiteral("id_faktura"), AEntry.InvoiceId, true);
    SetParamInt(*q, QStringLiteral("id_kr_rozrachunek"), AEntry.SettlementId, true);
    SetParamInt(*q, QStringLiteral("id_kontrahent"), AEntry.ContractorId, true);
    // The column is NOT NULL, so a blank number is replaced by a placeholder; a real number is
    // kept untrimmed.
    const QString number = AEntry.Number.trimmed().isEmpty() ? QStringLiteral("(bez numeru)") : AEntry.Number;
    SetParamTextAsIs(*q, QStringLiteral("numer_dokumentu"), number.left(256));
    // Texts longer than their columns are cut rather than refused, so an overlong server message,
    // for example, does not cost the whole log entry.
    BindReminderText(*q, QStringLiteral("kontrahent"), AEntry.Counterparty, 512);
    BindReminderText(*q, QStringLiteral("nip"), AEntry.TaxId, 20);
    BindReminderText(*q, QStringLiteral("waluta"), AEntry.CurrencyCode, 3);
    BindReminderText(*q, QStringLiteral("adres"), AEntry.Address, 500);
    BindReminderText(*q, QStringLiteral("temat"), AEntry.Subject, 300);
    BindReminderText(*q, QStringLiteral("komunikat"), AEntry.Message, 1000);
    BindReminderText(*q, QStringLiteral("uzytkownik"), AEntry.UserName, 100);
    SetParamText(*q, QStringLiteral("tresc"), AEntry.Body, true);
    // Due date and reminder day are stored without a time, and ReadHistory floors them again, so
    // both compare as whole days.
    SetParamDateTime(*q, QStringLiteral("termin"), ReminderStoreDay(AEntry.DueDate));
    SetParamDateTime(*q, QStringLiteral("na_dzien"), ReminderStoreDay(AEntry.ReminderDate));
    // The column keeps grosze; both engines then hold the same value.
    SetParamCurrency(*q, QStringLiteral("kwota"), AEntry.Outstanding.Round(2));
    SetParamSmallInt(*q, QStringLiteral("etap_rodzaj"), static_cast<qint16>(StageKindToCode(AEntry.Stage.Kind)));
    SetParamInt(*q, QStringLiteral("etap_dni"), AEntry.Stage.Days);
    // An entry without a send time is stamped with the current moment; this column keeps its time
    // of day, which the newest-first order relies on.
    SetParamDateTime(*q, QStringLiteral("data"), AEntry.SentAt > 0 ? AEntry.SentAt : Now());
    // This flag decides whether SentHistory returns the entry; failed attempts show up in History
    // alone.
    SetParamSmallInt(*q, QStringLiteral("wynik"), AEntry.Success ? 1 : 0);
    q->ExecSQL();
}

// The SQL must name :data_od exactly when ADateFrom is above zero, and :data_do exactly when
// ADateTo is, because the parameters are bound by those same tests.
TPaymentReminderHistory TPaymentReminderRepository::ReadHistory(const QString& ASql, TDateTime ADateFrom, TDateTime ADateTo, bool AWithBody)
{
    auto q = NewQuery(ASql);
    if (ADateFrom > 0)
        SetParamDateTime(*q, QStringLiteral("data_od"), ReminderStoreDay(ADateFrom));
    // The end is exclusive and one day later: for a last day of 45000 the query asks for data <
    // 45001, so an entry sent at 45000.99 is still included.
    if (ADateTo > 0)
        SetParamDateTime(*q, QStringLiteral("data_do"), ReminderStoreDay(ADateTo) + 1);
    TPaymentReminderHistory history;
    // The row is a view on the query, made once before it is opened; each Next changes what the
    // same object reads.
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TPaymentReminderSent e;
        e.Id = row.Int("id");
        e.InvoiceId = row.Int("id_faktura");
        e.SettlementId = row.Int("id_kr_rozrachunek");
        e.ContractorId = row.Int("id_kontrahent");
        e.Number = row.Text("numer_dokumentu");
        e.Counterparty = row.Text("kontrahent");
        e.TaxId = row.Text("nip");
        e.DueDate = ReminderStoreDay(row.DateTime("termin"));
        e.Outstanding = row.Money("kwota");
        e.CurrencyCode = row.Text("waluta");
        e.Stage.Kind = StageKindFromCode(row.Int("etap_rodzaj"));
        e.Stage.Days = row.Int("etap_dni");
        e.ReminderDate = ReminderStoreDay(row.DateTime("na_dzien"));
        e.SentAt = row.DateTime("data");
        e.Address = row.Text("adres");
        e.Subject = row.Text("temat");
        // SentHistory does not select this column, so it may be read only when the caller's SQL
        // includes it; otherwise Body stays empty.
        if (AWithBody)
            e.Body = row.Text("tresc");
        e.Success = row.Int("wynik") == 1;
        e.Message = row.Text("komunikat");
        e.UserName = row.Text("uzytkownik");
        history.append(e);
    }
    return history;
}

TPaymentReminderHistory TPaymentReminderRepository::History(TDateTime ADateFrom, TDateTime ADateTo)
{
    QString sql = QStringLiteral("SELECT ") + ReminderHistoryColumns
                  + QStringLiteral("tresc, wynik, komunikat, uzytkownik FROM windykacja_przypomnienie WHERE id_firma = :id_firma");
    // These tests must stay the same as those in ReadHistory, so that each condition added here
    // gets its value there.
    if (ADateFrom > 0)
        sql += QStringLiteral(" AND data >= :data_od");
    if (ADateTo > 0)
        sql += QStringLiteral(" AND data < :data_do");
    // The id settles the order of entries with the same time, putting the later inserted one
    // first.
    sql += QStringLiteral(" ORDER BY data DESC, id DESC");
    return ReadHistory(sql, ADateFrom, ADateTo, true);
}

// Returns the kind of list the planner's Build expects as AHistory. The two zero dates leave the
// period open, so stages sent long ago are still found.
TPaymentReminderHistory TPaymentReminderRepository::SentHistory()
{
    return ReadHistory(QStringLiteral("SELECT ") + ReminderHistoryColumns
                           + QStringLiteral("wynik, komunikat, uzytkownik FROM windykacja_przypomnienie WHERE id_firma = :id_firma AND wynik = 1 "
                                            "ORDER BY data DESC, id DESC"),
                       0, 0, false);
}
