/*
 * Keeps the register of issued payment demands and interest notes: one header row per letter, one
 * row per invoice on it, and the printout as JSON text. Save checks the user's right and the
 * number, turns the letter into its printout and writes header and items in one transaction;
 * LoadDocument later rebuilds the same printout from the text instead of computing it again.
 * Numbers grow per company, kind and year from the rows already stored. A letter is cancelled by
 * its state and its row remains, so its number stays taken, while NotedInvoices stops counting it.
 * The tables come from migration steps, which CreateSchema must have applied before the other
 * methods can work.
 */
#include "finance/settlements/uDebtLetterRepository.h"
#include "finance/settlements/uPaymentReminderRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/AsciiJson.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// The migrator knows the steps under this text; registration and CreateSchema have to use the same
// one.
const QString DebtLetterModule = QStringLiteral("Windykacja");
// The function whose rights Save and Cancel demand from the session.
const QString DebtLetterFunction = QStringLiteral("SETTLEMENTS");
const QString UnreadablePrintout = QStringLiteral("Zapisany wydruk dokumentu jest nieczytelny.");

// Step 1: the letters, then their items, in this order because the items refer to the letters. A
// number is unique within a company and kind, so two companies may both have WZ/1/2024. The checks
// allow rodzaj 1 or 2, the values of KindCode, and stan 1 for a valid letter or 2 for a cancelled
// one.
void CreateDebtLetterTablesV1(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE windykacja_dokument (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
              + QStringLiteral("id_firma INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, numer ") + DbVarCharType(C, 40)
              + QStringLiteral(" NOT NULL, rok INTEGER NOT NULL, kolejny INTEGER NOT NULL, data_dokumentu ") + DbDateTimeType(C)
              + QStringLiteral(" NOT NULL, data_odsetek ") + DbDateTimeType(C) + QStringLiteral(", termin_zaplaty ") + DbDateTimeType(C)
              + QStringLiteral(", rodzaj_odsetek SMALLINT DEFAULT 1 NOT NULL, dluznik_nazwa ") + DbVarCharType(C, 512)
              + QStringLiteral(", dluznik_nip ") + DbVarCharType(C, 20) + QStringLiteral(", waluta ") + DbVarCharType(C, 3)
              + QStringLiteral(", kwota_naleznosci DECIMAL(18,2), kwota_odsetek DECIMAL(18,2), kwota_rekompensaty DECIMAL(18,2), ")
              + QStringLiteral("stan SMALLINT DEFAULT 1 NOT NULL, wydruk ") + DbTextType(C) + QStringLiteral(", uzytkownik ")
              + DbVarCharType(C, 100) + QStringLiteral(", data_utworzenia ") + DbDateTimeType(C) + QStringLiteral(", uzytkownik_anulowania ")
              + DbVarCharType(C, 100) + QStringLiteral(", data_anulowania ") + DbDateTimeType(C) + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_windykacja_dokument_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT uq_windykacja_dokument_numer UNIQUE (id_firma, rodzaj, numer), ")
              + QStringLiteral("CONSTRAINT ck_windykacja_dokument_rodzaj CHECK (rodzaj BETWEEN 1 AND 2), ")
              + QStringLiteral("CONSTRAINT ck_windykacja_dokument_stan CHECK (stan BETWEEN 1 AND 2))"));
    // id_faktura is a plain number without a foreign key, so the database does not tie an item to
    // an existing invoice.
    C.ExecSQL(QStringLiteral("CREATE TABLE windykacja_pozycja (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_windykacja_dokument INTEGER NOT NULL, id_faktura INTEGER, numer_faktury ") + DbVarCharType(C, 256)
              + QStringLiteral(", termin ") + DbDateTimeType(C) + QStringLiteral(", kwota DECIMAL(18,2), odsetki_od ") + DbDateTimeType(C)
              + QStringLiteral(", odsetki_do ") + DbDateTimeType(C)
              + QStringLiteral(", odsetki DECIMAL(18,2), rekompensata DECIMAL(18,2), rekompensata_eur INTEGER, ")
              + QStringLiteral("CONSTRAINT fk_windykacja_pozycja_dokument FOREIGN KEY (id_windykacja_dokument) REFERENCES windykacja_dokument (id))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_windykacja_pozycja_faktura ON windykacja_pozycja (id_faktura)"));
}

// Step 2 adds the debtor's contractor id. SQL Server takes ADD without the word COLUMN. The column
// allows null because letters stored before this step have no value for it; List reads those as 0.
void AddDebtLetterContractorV2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE windykacja_dokument ADD ") + (IsSqlServer(C) ? QString() : QStringLiteral("COLUMN "))
              + QStringLiteral("id_kontrahent INTEGER"));
}

// Registers the steps while the program starts. The module name is defined above in the same file
// and so is initialised earlier; this line must stay below it.
const bool DebtLetterMigrationsRegistered = RegisterDebtLetterMigrations();

// Cuts the time of day, so that dates are stored and compared as whole days.
TDateTime RegisterDay(TDateTime ADay) { return std::floor(ADay); }

void BindCompany(TDbQuery& AQuery, int ACompanyId) { SetParamInt(AQuery, QStringLiteral("id_firma"), ACompanyId); }

// Goes through double so that a number written with decimals is still read: "12.00" gives 12 and
// "7.9" gives 7. Empty or unreadable text gives 0.
int TextToInt(const QString& AText)
{
    bool ok = false;
    const double value = AText.trimmed().toDouble(&ok);
    return ok ? static_cast<int>(value) : 0;
}

// ---- the stored printout ----

QString JsonText(const QString& AText) { return AsciiJsonString(AText, true); }

QString JsonBool(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }

// Whole values below 1e15 are written as plain integers, 120.0 as 120. Others get 17 significant
// digits, enough for a double to read back as exactly the same value.
QString JsonNumber(double AValue)
{
    if (std::isfinite(AValue) && AValue == std::floor(AValue) && std::fabs(AValue) < 1e15)
        return QString::number(static_cast<qint64>(AValue));
    return QString::number(AValue, 'g', 17);
}

// These codes are in the stored printouts: 0 left, 1 centre, 2 right. DocumentFromJson maps them
// back, so they must not be renumbered.
int AlignCode(TPrintAlign AAlign) { return AAlign == TPrintAlign::paCenter ? 1 : AAlign == TPrintAlign::paRight ? 2 : 0; }

// Writes an array with one object per row, holding the cell texts and the bold flag. Both rows and
// totals use this shape, and ReadJsonRows reads it back. No rows give an empty array.
QString JsonRows(const TPrintRows& ARows)
{
    QString out = QStringLiteral("[");
    for (qsizetype r = 0; r < ARows.size(); ++r) {
        if (r > 0)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"cells\":[");
        for (int c = 0, n = ARows.CellCount(r); c < n; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            out += JsonText(ARows.Cell(r, c));
        }
        out += QStringLiteral("],\"bold\":") + JsonBool(ARows.Bold(r)) + QLatin1Char('}');
    }
    return out + QLatin1Char(']');
}

// One message for every kind of damage in a stored printout. Being noreturn, it lets the readers
// below go on without a return value of their own after a failed check.
[[noreturn]] void RefusePrintout() { throw EDebtLetterRegisterError(UnreadablePrintout); }

// A missing key gives a value of type Undefined, so this one comparison refuses both an absent key
// and one of the wrong type.
QJsonValue JsonKey(const QJsonObject& AObject, const char* AKey, QJsonValue::Type AType)
{
    const QJsonValue v = AObject.value(QLatin1String(AKey));
    if (v.type() != AType)
        RefusePrintout();
    return v;
}

QString JsonKeyText(const QJsonObject& AObject, const char* AKey) { return JsonKey(AObject, AKey, QJsonValue::String).toString(); }

QJsonArray JsonKeyArray(const QJsonObject& AObject, const char* AKey) { return JsonKey(AObject, AKey, QJsonValue::Array).toArray(); }

QJsonObject JsonElementObject(const QJsonValue& AValue)
{
    if (!AValue.isObject())
        RefusePrintout();
    return AValue.toObject();
}

// Appends each stored row to ATarget once its cells and bold flag are verified. AColumns is the
// number of columns already read for the section, and every cell must be a string.
void ReadJsonRows(const QJsonArray& ARows, int AColumns, TPrintRows& ATarget)
{
    for (const QJsonValue& rv : ARows) {
        const QJsonObject row = JsonElementObject(rv);
        const QJsonArray cells = JsonKeyArray(row, "cells");
        const bool bold = JsonKey(row, "bold", QJsonValue::Bool).toBool();
        // The renderer reads cells by column: a row of another width is no printout of ours.
        if (cells.size() != AColumns)
            RefusePrintout();
        QStringList texts;
        for (const QJsonValue& c : cells) {
            if (!c.isString())
                RefusePrintout();
            texts << c.toString();
        }
        ATarget.Append(texts, bold);
    }
}

} // namespace

// May be called repeatedly: the steps are added only while the migrator does not know the module.
// It runs at program start and again from CreateSchema. Databases remember steps by version, so a
// change to the tables needs a new step with the next number, not an edit of an old one.
bool RegisterDebtLetterMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(DebtLetterModule)) {
        m.AddProc(DebtLetterModule, 1, QStringLiteral("Rejestr wezwań do zapłaty i not odsetkowych"), CreateDebtLetterTablesV1);
        m.AddProc(DebtLetterModule, 2, QStringLiteral("Rejestr wezwań i not: dłużnik z kartoteki kontrahentów"), AddDebtLetterContractorV2);
        // The tables of the payment reminders belong to the same module, so version 3 is taken
        // although its procedure comes from the reminder repository.
        m.AddProc(DebtLetterModule, 3, QStringLiteral("Przypomnienia e-mail o terminie płatności: ustawienia firmy i historia wysyłek"),
                  CreatePaymentReminderTablesV3);
    }
    return true;
}

// Refuses a missing connection and a company id below 1, so the methods can use both without
// checking again. No table is touched here; creating them is left to CreateSchema.
TDebtLetterRepository::TDebtLetterRepository(TDbConnection* AConnection, int ACompanyId) : FConnection(AConnection), FCompanyId(ACompanyId)
{
    (void)DebtLetterMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Rejestr wezwań i not wymaga połączenia z bazą danych."));
    if (ACompanyId < 1)
        throw EDebtLetterRegisterError(QStringLiteral("Wybierz firmę - rejestr wezwań i not dotyczy wybranej firmy."));
}

// The value stored in rodzaj. List and the query of NotedInvoices compare with the literal 2, so
// they have to change together with this.
int TDebtLetterRepository::KindCode(TDebtLetterKind AKind) { return AKind == TDebtLetterKind::dlkInterestNote ? 2 : 1; }

QString TDebtLetterRepository::Prefix(TDebtLetterKind AKind)
{
    return AKind == TDebtLetterKind::dlkInterestNote ? QStringLiteral("NO") : QStringLiteral("WZ");
}

// Brings the module's tables up to the latest registered step. The migrator reports failure by its
// result and a text, which becomes an exception here.
void TDebtLetterRepository::CreateSchema()
{
    RegisterDebtLetterMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, DebtLetterModule, error))
        throw EDebtLetterRegisterError(error);
}

// One more than the highest sequence of this company, kind and year: a highest of 4 gives 5, and a
// year without letters gives 1 through the COALESCE. Cancelled letters count as well, so their
// place is not handed out again, and gaps are not filled.
int TDebtLetterRepository::NextSequence(TDebtLetterKind AKind, int AYear)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COALESCE(MAX(kolejny), 0) FROM windykacja_dokument WHERE id_firma = :id_firma "
                                            "AND rodzaj = :rodzaj AND rok = :rok"));
    BindCompany(q, FCompanyId);
    SetParamInt(q, QStringLiteral("rodzaj"), KindCode(AKind));
    SetParamInt(q, QStringLiteral("rok"), AYear);
    q.Open();
    return (q.Eof() ? 0 : TextToInt(q.Fields(0).AsString())) + 1;
}

// Puts prefix, sequence and year together, for example WZ/5/2024. This is only a proposal: nothing
// is reserved until Save, and a second call before that returns the same number.
QString TDebtLetterRepository::NextNumber(TDebtLetterKind AKind, int AYear)
{
    return Format(QStringLiteral("%s/%d/%d"), Prefix(AKind), NextSequence(AKind, AYear), AYear);
}

// Stores the letter and returns the id of its header row. The checks and the building of the
// printout come before the transaction, so a refusal there leaves the database untouched; inside
// it, header and items are written together or not at all.
int TDebtLetterRepository::Save(const TDebtLetter& ALetter, const QString& AUser)
{
    // Opened from windows of the settlements function: the save is a write of that function.
    RequireSessionRight<EDebtLetterRegisterError>(DebtLetterFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(upAdd));
    const TDebtLetterOptions& o = ALetter.Options;
    const QString number = o.Number.trimmed();
    if (number.isEmpty())
        throw EDebtLetterRegisterError(QStringLiteral("Dokument do rejestru wymaga numeru."));
    // The year of the document date is stored in rok, whatever year the number's text names.
    int year, month, day;
    DecodeDate(RegisterDay(o.DocumentDate), year, month, day);
    const int kind = KindCode(o.Kind);
    {
        // Looks for the same company, kind and number as the table's unique constraint, so a taken
        // number gets a message the user can act on. Cancelled letters are found too. The
        // constraint still catches a number that someone else stores after this query.
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM windykacja_dokument WHERE id_firma = :id_firma AND rodzaj = :rodzaj "
                                                "AND numer = :numer"));
        BindCompany(q, FCompanyId);
        SetParamInt(q, QStringLiteral("rodzaj"), kind);
        SetParamText(q, QStringLiteral("numer"), number);
        q.Open();
        if (!q.Eof() && q.Fields(0).AsInteger() > 0)
            throw EDebtLetterRegisterError(Format(QStringLiteral("Numer %s jest już w rejestrze - wybierz kolejny numer."), number));
    }
    // The finished printout is stored, not just the figures, so a later reprint shows the letter
    // as issued even if invoices, rates or the layout of new letters have changed.
    const QString printout = DocumentToJson(DebtLetterToPrintDocument(ALetter));
    int id = 0;
    RunInTransaction(*FConnection, [&] {
        // Taken from the rows and not from the number's text: with a highest sequence of 4 this
        // letter gets 5, even if the user typed a number of his own.
        const int sequence = NextSequence(o.Kind, year);
        const QStringList columns = DbColumnList(
            QStringLiteral("id_firma, rodzaj, numer, rok, kolejny, data_dokumentu, data_odsetek, termin_zaplaty, rodzaj_odsetek, dluznik_nazwa, "
                           "dluznik_nip, id_kontrahent, waluta, kwota_naleznosci, kwota_odsetek, kwota_rekompensaty, stan, wydruk, uzytkownik, "
                           "data_utworzenia"));
        QStringList values;
        // Every column gets a parameter of its own name, except stan, which starts as the literal
        // 1, a valid letter. A column added to the list above therefore also needs its value set
        // in the lambda below.
        for (const QString& c : columns)
            values << (c == QStringLiteral("stan") ? QStringLiteral("1") : QLatin1Char(':') + c);
        id = DbInsertReturningId(*FConnection, QStringLiteral("windykacja_dokument"), columns, values, [&](TDbQuery& q) {
            BindCompany(q, FCompanyId);
            SetParamInt(q, QStringLiteral("rodzaj"), kind);
            SetParamText(q, QStringLiteral("numer"), number);
            SetParamInt(q, QStringLiteral("rok"), year);
            SetParamInt(q, QStringLiteral("kolejny"), sequence);
            SetParamDate(q, QStringLiteral("data_dokumentu"), RegisterDay(o.DocumentDate));
            SetParamDate(q, QStringLiteral("data_odsetek"), RegisterDay(o.InterestDate));
            SetParamDate(q, QStringLiteral("termin_zaplaty"), o.PaymentDeadline());
            SetParamInt(q, QStringLiteral("rodzaj_odsetek"), o.InterestKind == TInterestKind::ikStatutory ? 2 : 1);
            SetParamTextAsIs(q, QStringLiteral("dluznik_nazwa"), ALetter.Debtor.Name);
            SetParamTextAsIs(q, QStringLiteral("dluznik_nip"), ALetter.Debtor.TaxId);
            SetParamInt(q, QStringLiteral("id_kontrahent"), ALetter.Debtor.ContractorId > 0 ? ALetter.Debtor.ContractorId : 0, true);
            SetParamTextAsIs(q, QStringLiteral("waluta"), ALetter.CurrencyCode);
            SetParamCurrency(q, QStringLiteral("kwota_naleznosci"), ALetter.TotalOutstanding());
            SetParamCurrency(q, QStringLiteral("kwota_odsetek"), ALetter.TotalInterest());
            SetParamCurrency(q, QStringLiteral("kwota_rekompensaty"), ALetter.TotalCompensation());
            SetParamMemoAsIs(q, QStringLiteral("wydruk"), printout);
            SetParamTextAsIs(q, QStringLiteral("uzytkownik"), AUser);
            SetParamDateTime(q, QStringLiteral("data_utworzenia"), Now());
        });
        // One statement serves all items. Each pass has to set every parameter, or a value of the
        // previous invoice would be written again. The id comes from the header inserted just
        // before.
        TDbQuery item(*FConnection, QStringLiteral("INSERT INTO windykacja_pozycja (id_windykacja_dokument, id_faktura, numer_faktury, termin, "
                                                   "kwota, odsetki_od, odsetki_do, odsetki, rekompensata, rekompensata_eur) VALUES (:id_dokument, "
                                                   ":id_faktura, :numer_faktury, :termin, :kwota, :odsetki_od, :odsetki_do, :odsetki, "
                                                   ":rekompensata, :rekompensata_eur)"));
        for (const TDebtLetterItem& i : ALetter.Items) {
            SetParamInt(item, QStringLiteral("id_dokument"), id);
            SetParamInt(item, QStringLiteral("id_faktura"), i.DocumentId);
            SetParamTextAsIs(item, QStringLiteral("numer_faktury"), i.Number);
            SetParamDate(item, QStringLiteral("termin"), RegisterDay(i.DueDate));
            SetParamCurrency(item, QStringLiteral("kwota"), i.Outstanding);
            // The item's interest runs from the start of its first period to the end of its last.
            // An item without interest has no periods, and first() or last() must not be called on
            // an empty list, so 0 is passed for both days. NotedInvoices later reads the end day.
            const bool periods = !i.Interest.Periods.isEmpty();
            SetParamDate(item, QStringLiteral("odsetki_od"), periods ? RegisterDay(i.Interest.Periods.first().DateFrom) : 0);
            SetParamDate(item, QStringLiteral("odsetki_do"), periods ? RegisterDay(i.Interest.Periods.last().DateTo) : 0);
            SetParamCurrency(item, QStringLiteral("odsetki"), i.Interest.Interest);
            SetParamCurrency(item, QStringLiteral("rekompensata"), i.Compensation);
            SetParamInt(item, QStringLiteral("rekompensata_eur"), i.CompensationEur);
            item.ExecSQL();
        }
    });
    return id;
}

// The company's letters, cancelled ones included, the latest document date first and the higher id
// first within a day. The printout text is not selected; LoadDocument fetches it for a single
// letter.
QList<TDebtLetterRecord> TDebtLetterRepository::List()
{
    bool hasContractor = false;
    {
        // A database still at step 1 has no id_kontrahent, and naming it would make the query
        // fail. The condition 1 = 0 returns no rows but still the field names, which are compared
        // without regard to case because databases differ in how they report them. If the column
        // is absent, a NULL stands in under the same name.
        TDbQuery probe(*FConnection, QStringLiteral("SELECT * FROM windykacja_dokument WHERE 1 = 0"));
        probe.Open();
        for (int i = 0; i < probe.FieldCount(); ++i)
            if (probe.Fields(i).FieldName().compare(QStringLiteral("id_kontrahent"), Qt::CaseInsensitive) == 0)
                hasContractor = true;
    }
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, rodzaj, numer, rok, kolejny, data_dokumentu, data_odsetek, termin_zaplaty, dluznik_nazwa, "
                                            "dluznik_nip, ")
                                 + (hasContractor ? QStringLiteral("id_kontrahent") : QStringLiteral("NULL AS id_kontrahent"))
                                 + QStringLiteral(", waluta, kwota_naleznosci, kwota_odsetek, kwota_rekompensaty, stan, uzytkownik, "
                                                  "data_utworzenia FROM ")
                                 + QStringLiteral("windykacja_dokument WHERE id_firma = :id_firma ORDER BY data_dokumentu DESC, id DESC"));
    BindCompany(q, FCompanyId);
    QList<TDebtLetterRecord> list;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TDebtLetterRecord r;
        r.Id = row.Int("id");
        // Any code other than 2 reads as a payment demand; the table's check admits only 1 and 2.
        r.Kind = row.Int("rodzaj") == 2 ? TDebtLetterKind::dlkInterestNote : TDebtLetterKind::dlkPaymentDemand;
        r.Number = row.Text("numer");
        r.Year = row.Int("rok");
        r.Sequence = row.Int("kolejny");
        r.DocumentDate = RegisterDay(row.DateTime("data_dokumentu"));
        r.InterestDate = RegisterDay(row.DateTime("data_odsetek"));
        r.PaymentDeadline = RegisterDay(row.DateTime("termin_zaplaty"));
        r.DebtorName = row.Text("dluznik_nazwa");
        r.DebtorTaxId = row.Text("dluznik_nip");
        r.ContractorId = row.IsNull("id_kontrahent") ? 0 : TextToInt(row.Text("id_kontrahent"));
        r.CurrencyCode = row.Text("waluta");
        r.Outstanding = row.Money("kwota_naleznosci");
        r.Interest = row.Money("kwota_odsetek");
        r.Compensation = row.Money("kwota_rekompensaty");
        r.Cancelled = row.Int("stan") == 2;
        r.CreatedBy = row.Text("uzytkownik");
        r.CreatedAt = row.DateTime("data_utworzenia");
        list.append(r);
    }
    return list;
}

// The id is looked up together with the company, so a letter of another company is reported as not
// found. Cancelled letters can be loaded too. An empty or damaged text is refused by
// DocumentFromJson.
TPrintDocument TDebtLetterRepository::LoadDocument(int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT wydruk FROM windykacja_dokument WHERE id_firma = :id_firma AND id = :id"));
    BindCompany(q, FCompanyId);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        throw EDebtLetterRegisterError(QStringLiteral("Nie znaleziono dokumentu w rejestrze."));
    return DocumentFromJson(q.Fields(0).AsString());
}

// Sets the state to 2 with the user and time, leaving the row, its items and its number in place.
// The condition stan = 1 makes this a one-way step: a second call changes nothing and cannot
// overwrite who cancelled first.
void TDebtLetterRepository::Cancel(int AId, const QString& AUser)
{
    RequireSessionRight<EDebtLetterRegisterError>(DebtLetterFunction, TUserPermissions{upEdit}, NoPermissionMessage(upEdit));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE windykacja_dokument SET stan = 2, data_anulowania = :data_anulowania, "
                                            "uzytkownik_anulowania = :uzytkownik WHERE id_firma = :id_firma AND id = :id AND stan = 1"));
    SetParamDateTime(q, QStringLiteral("data_anulowania"), Now());
    SetParamTextAsIs(q, QStringLiteral("uzytkownik"), AUser);
    BindCompany(q, FCompanyId);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
    // No changed row means the letter is already cancelled, does not exist or belongs to another
    // company; the one message serves all of them.
    if (q.RowsAffected() == 0)
        throw EDebtLetterRegisterError(QStringLiteral("Dokument jest już anulowany albo nie istnieje."));
}

// Tells for each invoice up to which day interest has been noted and whether compensation was
// charged. Only interest notes in force count, rodzaj 2 and stan 1, so payment demands have no
// effect and cancelling a note releases its invoices. Items without an invoice id are left out.
std::unique_ptr<TDebtNotedInvoices> TDebtLetterRepository::NotedInvoices()
{
    auto map = std::make_unique<TDebtNotedInvoices>();
    TDbQuery q(*FConnection, QStringLiteral("SELECT p.id_faktura, p.odsetki_do, p.rekompensata FROM windykacja_pozycja p JOIN windykacja_dokument d "
                                            "ON d.id = p.id_windykacja_dokument WHERE d.id_firma = :id_firma AND d.rodzaj = 2 AND d.stan = 1 "
                                            "AND p.id_faktura > 0"));
    BindCompany(q, FCompanyId);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int invoice = q.Fields(0).AsInteger();
        // The first item of an invoice creates its entry here; items from further notes find the
        // same entry and add to it.
        TDebtNotedInvoice& entry = (*map)[invoice];
        entry.InvoiceId = invoice;
        const TDateTime until = RegisterDay(q.Fields(1).AsDateTime());
        // The latest end day wins whatever the order of the rows: notes up to 31 March and 30 June
        // give 30 June.
        if (until > entry.NotedUntil)
            entry.NotedUntil = until;
        // Set by any note with an amount above zero and never cleared by another one without it.
        if (q.Fields(2).AsCurrency() > Currency())
            entry.CompensationCharged = true;
    }
    return map;
}

// Writes the printout as one JSON text, with the title, orientation and footer first and then the
// sections with their pairs, columns, rows, totals and notes. The key names are a contract with
// DocumentFromJson, which demands each key it reads. A key newly demanded there would make it
// refuse the printouts already stored without it.
QString TDebtLetterRepository::DocumentToJson(const TPrintDocument& ADocument)
{
    QString out = QStringLiteral("{\"title\":") + JsonText(ADocument.Title) + QStringLiteral(",\"subtitle\":") + JsonText(ADocument.Subtitle)
                  + QStringLiteral(",\"landscape\":") + JsonBool(ADocument.Landscape) + QStringLiteral(",\"footer\":") + JsonText(ADocument.Footer)
                  + QStringLiteral(",\"sections\":[");
    for (int s = 0; s < ADocument.Sections.size(); ++s) {
        const TPrintSection& section = ADocument.Sections.at(s);
        if (s > 0)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"title\":") + JsonText(section.Title) + QStringLiteral(",\"pairs\":[");
        for (int i = 0; i < section.Pairs.size(); ++i)
            out += (i > 0 ? QStringLiteral(",") : QString()) + QStringLiteral("{\"caption\":") + JsonText(section.Pairs.at(i).Caption)
                   + QStringLiteral(",\"value\":") + JsonText(section.Pairs.at(i).Value) + QLatin1Char('}');
        out += QStringLiteral("],\"columns\":[");
        for (int i = 0; i < section.Columns.size(); ++i) {
            const TPrintColumn& c = section.Columns.at(i);
            // The width goes through JsonNumber to come back unchanged, and the alignment is
            // stored as its code.
            out += (i > 0 ? QStringLiteral(",") : QString()) + QStringLiteral("{\"caption\":") + JsonText(c.Caption) + QStringLiteral(",\"width\":")
                   + JsonNumber(c.Width) + QStringLiteral(",\"align\":") + QString::number(AlignCode(c.Align)) + QLatin1Char('}');
        }
        out += QStringLiteral("],\"rows\":") + JsonRows(section.Rows) + QStringLiteral(",\"totals\":") + JsonRows(section.Totals)
               + QStringLiteral(",\"notes\":") + JsonText(section.Notes) + QLatin1Char('}');
    }
    return out + QStringLiteral("]}");
}

// Rebuilds a printout from the text of DocumentToJson. It is strict: broken JSON, a missing key, a
// wrong type or a row of the wrong width throws, so the caller gets a whole document or none. Keys
// it does not know are ignored.
TPrintDocument TDebtLetterRepository::DocumentFromJson(const QString& AJson)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(AJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        RefusePrintout();
    const QJsonObject root = json.object();
    TPrintDocument doc = TPrintDocument::Make(JsonKeyText(root, "title"), JsonKeyText(root, "subtitle"),
                                              JsonKey(root, "landscape", QJsonValue::Bool).toBool());
    doc.Footer = JsonKeyText(root, "footer");
    for (const QJsonValue& sv : JsonKeyArray(root, "sections")) {
        const QJsonObject so = JsonElementObject(sv);
        TPrintSection section = TPrintSection::Make(JsonKeyText(so, "title"));
        for (const QJsonValue& pv : JsonKeyArray(so, "pairs")) {
            const QJsonObject po = JsonElementObject(pv);
            section.AddPair(JsonKeyText(po, "caption"), JsonKeyText(po, "value"));
        }
        for (const QJsonValue& cv : JsonKeyArray(so, "columns")) {
            const QJsonObject co = JsonElementObject(cv);
            // toInt returns the default -1 for a number that is not whole, so 1.5 is refused by
            // the range check like 3 or -1.
            const int align = JsonKey(co, "align", QJsonValue::Double).toInt(-1);
            if (align < 0 || align > 2)
                RefusePrintout();
            section.AddColumn(JsonKeyText(co, "caption"), JsonKey(co, "width", QJsonValue::Double).toDouble(),
                              align == 1 ? TPrintAlign::paCenter : align == 2 ? TPrintAlign::paRight : TPrintAlign::paLeft);
        }
        // The columns have to be read before this point, because rows and totals are both checked
        // against their count. With three columns, a row of two cells is refused.
        const int columns = static_cast<int>(section.Columns.size());
        ReadJsonRows(JsonKeyArray(so, "rows"), columns, section.Rows);
        ReadJsonRows(JsonKeyArray(so, "totals"), columns, section.Totals);
        section.Notes = JsonKeyText(so, "notes");
        AddPrintSection(doc, section);
    }
    return doc;
}
