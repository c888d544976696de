/*
 * Stores company bank accounts, transfers with their documents, file formats and export records in
 * SQL tables, and creates those tables in two migration steps. Helper functions build the SELECT
 * texts, turn a row into a struct and bind a struct to parameters named like the columns; the
 * repository methods combine them. Writing methods check the session user's rights before they
 * change a row, and several then look for duplicates or uses. The tables must exist before the
 * queries run; CreateSchema builds them after the company tables they refer to. Broken rules are
 * reported as ETransferError with a text for the user.
 */
#include "finance/transfers/uTransferRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QHash>

namespace {

// The key of the migration steps: registering them and running them in CreateSchema must use the
// same text.
const QString kTransferModule = QStringLiteral("Przelewy");
// The right needed for writing transfers and exports. Some methods take its first element, so the
// list must not become empty.
const QStringList kTransfersFunctions = {QStringLiteral("TRANSFERS")};

QString TransferProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Przelewy są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// These SELECT texts stop before WHERE, so each caller appends its condition with a leading blank.
// The row readers fetch columns by name, so a column they read has to be listed here.
const QString kAccountColumns = QStringLiteral("SELECT id, id_firma, nazwa, numer, waluta, domyslny, aktywny FROM firma_rachunek");
const QString kFormatColumns = QStringLiteral(
    "SELECT id, nazwa, opis, kodowanie, koniec_linii, rozszerzenie, naglowek, pozycja, stopka, wbudowany, aktywny FROM przelew_format");
// id_przelew is not part of a document; it is selected so that GetTransfers can tell which
// transfer each row belongs to.
const QString kDocumentColumns =
    QStringLiteral("SELECT id_przelew, lp, id_faktura_zakupu, numer, numer_ksef, kwota, kwota_vat FROM przelew_dokument");
const QString kExportColumns = QStringLiteral(
    "SELECT id, id_firma, id_przelew_format, nazwa_formatu, nazwa_pliku, liczba, suma, data_eksportu, uzytkownik FROM przelew_eksport");

// Columns of przelew after id, in table order: the insert list.
const QStringList& TransferWriteColumns()
{
    // One list drives the SELECT, the INSERT and the UPDATE of przelew. A new column has to be
    // added here, in BindTransferRow, in ReadTransferRow and in a migration step, or the statement
    // and its parameters no longer agree.
    static const QStringList columns = {
        QStringLiteral("id_firma"),           QStringLiteral("rodzaj"),
        QStringLiteral("stan"),               QStringLiteral("id_firma_rachunek"),
        QStringLiteral("rachunek_zleceniodawcy"), QStringLiteral("odbiorca_nazwa"),
        QStringLiteral("odbiorca_adres1"),    QStringLiteral("odbiorca_adres2"),
        QStringLiteral("odbiorca_rachunek"),  QStringLiteral("odbiorca_nip"),
        QStringLiteral("id_kontrahent"),      QStringLiteral("kwota"),
        QStringLiteral("waluta"),             QStringLiteral("tytul"),
        QStringLiteral("data_realizacji"),    QStringLiteral("numer_faktury"),
        QStringLiteral("kwota_vat"),          QStringLiteral("typ_identyfikatora"),
        QStringLiteral("identyfikator"),      QStringLiteral("okres"),
        QStringLiteral("symbol_formularza"),  QStringLiteral("identyfikacja_zobowiazania"),
        QStringLiteral("status_bialej_listy"), QStringLiteral("data_bialej_listy"),
        QStringLiteral("dowod_bialej_listy"), QStringLiteral("id_przelew_eksport"),
        QStringLiteral("utworzyl"),           QStringLiteral("data_utworzenia"),
        QStringLiteral("data_modyfikacji"),   QStringLiteral("uwagi"),
        QStringLiteral("identyfikator_zbiorczy")};
    return columns;
}

// id is put in front because the write list leaves it out: the database assigns it.
QString TransferSelect()
{
    return QStringLiteral("SELECT id, ") + TransferWriteColumns().join(QStringLiteral(", ")) + QStringLiteral(" FROM przelew");
}

// Amounts are rounded to the scale of their DECIMAL(18,2) columns, as SQL Server would store them.
Currency TransferMoney(Currency AValue) { return AValue.Round(2); }

// Schema ----------------------------------------------------------------------------------------------

void RequireTransferProvider(TDbConnection& AConnection)
{
    // SQL Server Compact is tested separately and refused even if its provider name passes the
    // first check.
    if (!TTransferRepository::IsSupportedProvider(AConnection.ProviderName()) || IsSqlServerCompact(AConnection))
        throw ETransferError(TransferProviderMessage(DbEngineName(AConnection)));
}

// The unique pair (id_firma, numer) lets two companies hold the same account number but not one
// company twice. SaveAccount checks the same rule beforehand to give a readable message.
void CreateCompanyAccountTable(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE firma_rachunek (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", id_firma ")
              + DbIntegerType(C) + QStringLiteral(" NOT NULL, nazwa ") + DbVarCharType(C, 100) + QStringLiteral(", numer ")
              + DbVarCharType(C, 26) + QStringLiteral(" NOT NULL, waluta ") + DbVarCharType(C, 3) + QStringLiteral(" NOT NULL, domyslny ")
              + DbSmallIntType(C) + QStringLiteral(" NOT NULL, aktywny ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_firma_rachunek_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT uq_firma_rachunek_numer UNIQUE (id_firma, numer))"));
}

// There is no company column, so formats are shared by all companies, and the name alone is
// unique. The line template is required, while the header and footer may be NULL.
void CreateTransferFormatTable(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE przelew_format (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", nazwa ")
              + DbVarCharType(C, 100) + QStringLiteral(" NOT NULL, opis ") + DbVarCharType(C, 500) + QStringLiteral(", kodowanie ")
              + DbSmallIntType(C) + QStringLiteral(" NOT NULL, koniec_linii ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, rozszerzenie ")
              + DbVarCharType(C, 10) + QStringLiteral(" NOT NULL, naglowek ") + DbTextType(C) + QStringLiteral(", pozycja ") + DbTextType(C)
              + QStringLiteral(" NOT NULL, stopka ") + DbTextType(C) + QStringLiteral(", wbudowany ") + DbSmallIntType(C)
              + QStringLiteral(" NOT NULL, aktywny ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, data_modyfikacji ")
              + DbDateTimeType(C) + QStringLiteral(", CONSTRAINT uq_przelew_format_nazwa UNIQUE (nazwa))"));
}

// The format's name is stored beside its optional id, so an export row can name its format by
// itself. The foreign key to przelew_format is the reason why DeleteFormat counts exports first.
void CreateTransferExportTable(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE przelew_eksport (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", id_firma ")
              + DbIntegerType(C) + QStringLiteral(" NOT NULL, id_przelew_format ") + DbIntegerType(C) + QStringLiteral(", nazwa_formatu ")
              + DbVarCharType(C, 100) + QStringLiteral(", nazwa_pliku ") + DbVarCharType(C, 260) + QStringLiteral(", liczba ")
              + DbIntegerType(C) + QStringLiteral(" NOT NULL, suma DECIMAL(18,2) NOT NULL, data_eksportu ") + DbDateTimeType(C)
              + QStringLiteral(" NOT NULL, uzytkownik ") + DbVarCharType(C, 100)
              + QStringLiteral(", CONSTRAINT fk_przelew_eksport_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
              + QStringLiteral("CONSTRAINT fk_przelew_eksport_format FOREIGN KEY (id_przelew_format) REFERENCES przelew_format (id))"));
}

// Creates przelew as of step 1. The column identyfikator_zbiorczy is missing on purpose: step 2
// adds it with ALTER TABLE, also right after calling this function, and would fail if the column
// were already here. The accounts and exports tables must exist, since foreign keys refer to them.
void CreateTransferTable(TDbConnection& C)
{
    const QString v = QStringLiteral(" ");
    QString sql = QStringLiteral("CREATE TABLE przelew (id ") + DbIdentityKeyType(C, false);
    // Appends one column with its leading comma, so the text must already hold the id column:
    // kwota adds ", kwota DECIMAL(18,2) NOT NULL". The table constraints follow after the last
    // column.
    const auto col = [&](const QString& AName, const QString& AType, bool ANotNull) {
        sql += QStringLiteral(", ") + AName + v + AType + (ANotNull ? QStringLiteral(" NOT NULL") : QString());
    };
    col(QStringLiteral("id_firma"), DbIntegerType(C), true);
    col(QStringLiteral("rodzaj"), DbSmallIntType(C), true);
    col(QStringLiteral("stan"), DbSmallIntType(C), true);
    col(QStringLiteral("id_firma_rachunek"), DbIntegerType(C), false);
    col(QStringLiteral("rachunek_zleceniodawcy"), DbVarCharType(C, 26), false);
    col(QStringLiteral("odbiorca_nazwa"), DbVarCharType(C, 70), true);
    col(QStringLiteral("odbiorca_adres1"), DbVarCharType(C, 35), false);
    col(QStringLiteral("odbiorca_adres2"), DbVarCharType(C, 35), false);
    col(QStringLiteral("odbiorca_rachunek"), DbVarCharType(C, 26), true);
    col(QStringLiteral("odbiorca_nip"), DbVarCharType(C, 10), false);
    col(QStringLiteral("id_kontrahent"), DbIntegerType(C), false);
    col(QStringLiteral("kwota"), QStringLiteral("DECIMAL(18,2)"), true);
    col(QStringLiteral("waluta"), DbVarCharType(C, 3), true);
    col(QStringLiteral("tytul"), DbVarCharType(C, 140), false);
    col(QStringLiteral("data_realizacji"), DbDateTimeType(C), true);
    col(QStringLiteral("numer_faktury"), DbVarCharType(C, 35), false);
    col(QStringLiteral("kwota_vat"), QStringLiteral("DECIMAL(18,2)"), false);
    col(QStringLiteral("typ_identyfikatora"), DbVarCharType(C, 1), false);
    col(QStringLiteral("identyfikator"), DbVarCharType(C, 14), false);
    col(QStringLiteral("okres"), DbVarCharType(C, 7), false);
    col(QStringLiteral("symbol_formularza"), DbVarCharType(C, 7), false);
    col(QStringLiteral("identyfikacja_zobowiazania"), DbVarCharType(C, 21), false);
    col(QStringLiteral("status_bialej_listy"), DbSmallIntType(C), true);
    col(QStringLiteral("data_bialej_listy"), DbDateTimeType(C), false);
    col(QStringLiteral("dowod_bialej_listy"), DbVarCharType(C, 50), false);
    col(QStringLiteral("id_przelew_eksport"), DbIntegerType(C), false);
    col(QStringLiteral("utworzyl"), DbVarCharType(C, 100), false);
    col(QStringLiteral("data_utworzenia"), DbDateTimeType(C), true);
    col(QStringLiteral("data_modyfikacji"), DbDateTimeType(C), false);
    col(QStringLiteral("uwagi"), DbVarCharType(C, 500), false);
    // The CHECK ranges bind the codes that TransferKindCode and TransferStatusCode write: a kind
    // outside 1 to 3 or a status outside 1 to 4 is refused by the database, so a further value
    // needs a migration as well. id_kontrahent has no foreign key.
    sql += QStringLiteral(", CONSTRAINT fk_przelew_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"
                          ", CONSTRAINT fk_przelew_firma_rachunek FOREIGN KEY (id_firma_rachunek) REFERENCES firma_rachunek (id)"
                          ", CONSTRAINT fk_przelew_eksport FOREIGN KEY (id_przelew_eksport) REFERENCES przelew_eksport (id)"
                          ", CONSTRAINT ck_przelew_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)"
                          ", CONSTRAINT ck_przelew_stan CHECK (stan BETWEEN 1 AND 4))");
    C.ExecSQL(sql);
}

// Serves the transfer list, which filters by company and execution date. Kept as a constant
// because both migration steps may create the index.
const QString kTransferDateIndex = QStringLiteral("CREATE INDEX ix_przelew_firma_data ON przelew (id_firma, data_realizacji)");

bool TransferIndexExists(TDbConnection& C, const QString& AName)
{
    // SQL Server and SQLite keep their index catalogues in different places. Both queries look for
    // the name alone, without the table, so index names should differ across tables.
    TDbQuery q(C, IsSqlServer(C) ? QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE name = :name")
                                 : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = :name"));
    SetParamText(q, QStringLiteral("name"), AName);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// The order follows the foreign keys: exports refer to formats, and transfers refer to accounts
// and exports. The index comes last because it needs the przelew table.
void CreateTransferTablesV1(TDbConnection& C)
{
    RequireTransferProvider(C);
    CreateCompanyAccountTable(C);
    CreateTransferFormatTable(C);
    CreateTransferExportTable(C);
    CreateTransferTable(C);
    C.ExecSQL(kTransferDateIndex);
}

// Completes step 1 where parts of it are absent, then adds the collective identifier and the
// documents table. On a database with the full step 1 the checks create nothing and only the
// additions run.
void AddTransferDocumentsV2(TDbConnection& C)
{
    RequireTransferProvider(C);
    // A database of the earlier accounts-only store holds step 1 with firma_rachunek alone: the rest of
    // step 1 comes first, so it ends like a new database and keeps its accounts.
    TDbTableCache::Forget(C);
    // The tables are tested one by one, in the order of their foreign keys, so an existing table
    // keeps its rows and a new one finds the tables it refers to.
    if (!TableExists(C, QStringLiteral("firma_rachunek")))
        CreateCompanyAccountTable(C);
    if (!TableExists(C, QStringLiteral("przelew_format")))
        CreateTransferFormatTable(C);
    if (!TableExists(C, QStringLiteral("przelew_eksport")))
        CreateTransferExportTable(C);
    if (!TableExists(C, QStringLiteral("przelew")))
        CreateTransferTable(C);
    // Tested apart from the table: przelew may be present without its index, and creating an index
    // that exists would fail.
    if (!TransferIndexExists(C, QStringLiteral("ix_przelew_firma_data")))
        C.ExecSQL(kTransferDateIndex);
    // Repeated because the statements above may have added tables since the first Forget.
    TDbTableCache::Forget(C);
    // Nullable, so rows that already exist need no value. The column can be added only now, when
    // przelew is certain to exist.
    C.ExecSQL(QStringLiteral("ALTER TABLE przelew ADD identyfikator_zbiorczy ") + DbVarCharType(C, 35));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_przelew_identyfikator_zbiorczy ON przelew (identyfikator_zbiorczy)"));
    // One row per document paid by a transfer. The unique pair (id_przelew, lp) keeps positions
    // distinct within a transfer, and the cascade ties documents to their transfer. The purchase
    // invoice id is optional and has no foreign key, so the number and amounts are stored here as
    // well.
    C.ExecSQL(QStringLiteral("CREATE TABLE przelew_dokument (id ") + DbIdentityKeyType(C, false) + QStringLiteral(", id_przelew ")
              + DbIntegerType(C) + QStringLiteral(" NOT NULL, lp ") + DbSmallIntType(C) + QStringLiteral(" NOT NULL, id_faktura_zakupu ")
              + DbIntegerType(C) + QStringLiteral(", numer ") + DbVarCharType(C, 256) + QStringLiteral(" NOT NULL, numer_ksef ")
              + DbVarCharType(C, 35) + QStringLiteral(", kwota DECIMAL(18,2) NOT NULL, kwota_vat DECIMAL(18,2) NOT NULL, ")
              + QStringLiteral("CONSTRAINT fk_przelew_dokument_przelew FOREIGN KEY (id_przelew) REFERENCES przelew (id) ON DELETE CASCADE, ")
              + QStringLiteral("CONSTRAINT uq_przelew_dokument_lp UNIQUE (id_przelew, lp))"));
    // Supports looking up the documents of a given purchase invoice.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_przelew_dokument_faktura ON przelew_dokument (id_faktura_zakupu)"));
}

// Rows ------------------------------------------------------------------------------------------------

TCompanyBankAccount ReadCompanyAccount(const TDbRow& R)
{
    TCompanyBankAccount a;
    a.Id = R.Int("id");
    a.CompanyId = R.Int("id_firma");
    a.Name = R.Text("nazwa");
    a.AccountNumber = R.Text("numer");
    a.CurrencyCode = R.Text("waluta");
    a.IsDefault = R.Int("domyslny") != 0;
    a.Active = R.Int("aktywny") != 0;
    return a;
}

// Fills the transfer from the columns of TransferSelect, with codes turned into enum values.
// Documents stay empty here, since they come from another table; GetTransfers and FindTransfer add
// them.
TTransfer ReadTransferRow(const TDbRow& R)
{
    TTransfer t;
    t.Id = R.Int("id");
    t.CompanyId = R.Int("id_firma");
    t.Kind = TransferKindFromCode(R.Int("rodzaj"));
    t.Status = TransferStatusFromCode(R.Int("stan"));
    t.CompanyAccountId = R.Int("id_firma_rachunek");
    t.PayerAccount = R.Text("rachunek_zleceniodawcy");
    t.RecipientName = R.Text("odbiorca_nazwa");
    t.RecipientAddress1 = R.Text("odbiorca_adres1");
    t.RecipientAddress2 = R.Text("odbiorca_adres2");
    t.RecipientAccount = R.Text("odbiorca_rachunek");
    t.RecipientNip = R.Text("odbiorca_nip");
    t.ContractorId = R.Int("id_kontrahent");
    t.Amount = R.Money("kwota");
    t.CurrencyCode = R.Text("waluta");
    t.Title = R.Text("tytul");
    // The execution date is cut to the day, while the creation, modification and white list times
    // are taken as read.
    t.ExecutionDate = DateOf(R.DateTime("data_realizacji"));
    t.InvoiceNumber = R.Text("numer_faktury");
    t.VatAmount = R.Money("kwota_vat");
    t.TaxIdentifierType = R.Text("typ_identyfikatora");
    t.TaxIdentifier = R.Text("identyfikator");
    t.TaxPeriod = R.Text("okres");
    t.TaxForm = R.Text("symbol_formularza");
    t.TaxObligationId = R.Text("identyfikacja_zobowiazania");
    t.WhiteListStatus = TransferWhiteListFromCode(R.Int("status_bialej_listy"));
    t.WhiteListDate = R.DateTime("data_bialej_listy");
    t.WhiteListEvidence = R.Text("dowod_bialej_listy");
    t.ExportId = R.Int("id_przelew_eksport");
    t.CreatedBy = R.Text("utworzyl");
    t.CreatedAt = R.DateTime("data_utworzenia");
    t.ModifiedAt = R.DateTime("data_modyfikacji");
    t.Notes = R.Text("uwagi");
    t.CollectiveId = R.Text("identyfikator_zbiorczy");
    return t;
}

// The position lp is not kept in the document: the queries sort by it, so the order in the
// Documents vector stands for it, and SaveTransfer numbers the documents again from that order.
TTransferDocument ReadTransferDocumentRow(const TDbRow& R)
{
    return NewTransferDocument(R.Int("id_faktura_zakupu"),
                               R.Text("numer"), R.Text("numer_ksef"),
                               R.Money("kwota"), R.Money("kwota_vat"));
}

// Binds each column of TransferWriteColumns under its own name, which the INSERT and the UPDATE
// built from that list rely on. The id is not bound here; an update adds it separately.
void BindTransferRow(TDbQuery& Q, const TTransfer& T)
{
    SetParamInt(Q, QStringLiteral("id_firma"), T.CompanyId);
    SetParamInt(Q, QStringLiteral("rodzaj"), TransferKindCode(T.Kind));
    SetParamInt(Q, QStringLiteral("stan"), TransferStatusCode(T.Status));
    // The account, contractor and export ids are optional and their columns nullable. A plain 0
    // for the account or the export would point at a row that does not exist and break the foreign
    // key.
    SetParamIntOrNull(Q, QStringLiteral("id_firma_rachunek"), T.CompanyAccountId);
    SetParamText(Q, QStringLiteral("rachunek_zleceniodawcy"), T.PayerAccount);
    SetParamText(Q, QStringLiteral("odbiorca_nazwa"), T.RecipientName);
    SetParamText(Q, QStringLiteral("odbiorca_adres1"), T.RecipientAddress1);
    SetParamText(Q, QStringLiteral("odbiorca_adres2"), T.RecipientAddress2);
    SetParamText(Q, QStringLiteral("odbiorca_rachunek"), T.RecipientAccount);
    SetParamText(Q, QStringLiteral("odbiorca_nip"), T.RecipientNip);
    SetParamIntOrNull(Q, QStringLiteral("id_kontrahent"), T.ContractorId);
    // Both amounts are rounded to two places before binding, so SQLite, which does not enforce a
    // DECIMAL scale, stores the same value as SQL Server.
    SetParamCurrency(Q, QStringLiteral("kwota"), TransferMoney(T.Amount));
    SetParamText(Q, QStringLiteral("waluta"), T.CurrencyCode);
    SetParamText(Q, QStringLiteral("tytul"), T.Title);
    SetParamDate(Q, QStringLiteral("data_realizacji"), T.ExecutionDate);
    SetParamText(Q, QStringLiteral("numer_faktury"), T.InvoiceNumber);
    SetParamCurrency(Q, QStringLiteral("kwota_vat"), TransferMoney(T.VatAmount));
    SetParamText(Q, QStringLiteral("typ_identyfikatora"), T.TaxIdentifierType);
    SetParamText(Q, QStringLiteral("identyfikator"), T.TaxIdentifier);
    SetParamText(Q, QStringLiteral("okres"), T.TaxPeriod);
    SetParamText(Q, QStringLiteral("symbol_formularza"), T.TaxForm);
    SetParamText(Q, QStringLiteral("identyfikacja_zobowiazania"), T.TaxObligationId);
    SetParamInt(Q, QStringLiteral("status_bialej_listy"), TransferWhiteListCode(T.WhiteListStatus));
    SetParamDate(Q, QStringLiteral("data_bialej_listy"), T.WhiteListDate);
    SetParamText(Q, QStringLiteral("dowod_bialej_listy"), T.WhiteListEvidence);
    SetParamIntOrNull(Q, QStringLiteral("id_przelew_eksport"), T.ExportId);
    SetParamText(Q, QStringLiteral("utworzyl"), T.CreatedBy);
    SetParamDate(Q, QStringLiteral("data_utworzenia"), T.CreatedAt);
    SetParamDate(Q, QStringLiteral("data_modyfikacji"), T.ModifiedAt);
    SetParamText(Q, QStringLiteral("uwagi"), T.Notes);
    SetParamText(Q, QStringLiteral("identyfikator_zbiorczy"), T.CollectiveId);
}

// data_modyfikacji is not read: kFormatColumns does not select it and the struct gets no such
// value.
TTransferFileFormat ReadTransferFormatRow(const TDbRow& R)
{
    TTransferFileFormat f;
    f.Id = R.Int("id");
    f.Name = R.Text("nazwa");
    f.Description = R.Text("opis");
    f.Encoding = TransferEncodingFromCode(R.Int("kodowanie"));
    f.LineBreak = TransferLineBreakFromCode(R.Int("koniec_linii"));
    f.FileExtension = R.Text("rozszerzenie");
    f.HeaderTemplate = R.Text("naglowek");
    f.LineTemplate = R.Text("pozycja");
    f.FooterTemplate = R.Text("stopka");
    f.BuiltIn = R.Int("wbudowany") != 0;
    f.Active = R.Int("aktywny") != 0;
    return f;
}

// Shared by the INSERT and UPDATE statements of SaveFormat and EnsureBuiltInFormats. It binds the
// flags as given, so the caller decides whether the row is built-in; the id of an update is bound
// by the caller.
void BindTransferFormatRow(TDbQuery& Q, const TTransferFileFormat& F)
{
    SetParamText(Q, QStringLiteral("nazwa"), F.Name);
    SetParamText(Q, QStringLiteral("opis"), F.Description);
    SetParamInt(Q, QStringLiteral("kodowanie"), TransferEncodingCode(F.Encoding));
    SetParamInt(Q, QStringLiteral("koniec_linii"), TransferLineBreakCode(F.LineBreak));
    SetParamText(Q, QStringLiteral("rozszerzenie"), F.FileExtension);
    // The three templates live in text columns without a length limit and are bound as memos,
    // unlike the short varchar fields.
    SetParamMemo(Q, QStringLiteral("naglowek"), F.HeaderTemplate);
    SetParamMemo(Q, QStringLiteral("pozycja"), F.LineTemplate);
    SetParamMemo(Q, QStringLiteral("stopka"), F.FooterTemplate);
    SetParamBool(Q, QStringLiteral("wbudowany"), F.BuiltIn);
    SetParamBool(Q, QStringLiteral("aktywny"), F.Active);
    // The time is taken at binding, so each insert or update stamps the row without help from the
    // caller.
    SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), Now());
}

TTransferExport ReadTransferExportRow(const TDbRow& R)
{
    TTransferExport e;
    e.Id = R.Int("id");
    e.CompanyId = R.Int("id_firma");
    e.FormatId = R.Int("id_przelew_format");
    e.FormatName = R.Text("nazwa_formatu");
    e.FileName = R.Text("nazwa_pliku");
    e.Count = R.Int("liczba");
    e.Total = R.Money("suma");
    e.ExportedAt = R.DateTime("data_eksportu");
    e.ExportedBy = R.Text("uzytkownik");
    return e;
}

// Registers the migrations during static initialization. Globals of one source file are set up
// from top to bottom, so this line has to stay below kTransferModule, which the call reads.
const bool kTransferMigrationsRegistered = RegisterTransferMigrations();

} // namespace

// One matching function is enough: with TRANSFERS and INVOICES given, a user who has the right in
// INVOICES alone passes. If none matches, or the list is empty, it throws.
void RequireTransferRight(const QStringList& AFunctions, TUserPermission ARight)
{
    for (const QString& function : AFunctions)
        if (SessionHasRight(function, ARight))
            return;
    throw ETransferError(NoPermissionMessage(ARight));
}

bool RegisterTransferMigrations()
{
    RegisterCompanyMigrations(); // every table refers to firma
    TDbMigrator& m = TDbMigrator::Global();
    // Makes repeated calls harmless: the steps are added once, whether static initialization or
    // another caller comes first. Step 2 builds on step 1, and a later change of the tables
    // belongs in a step with a higher number, because existing databases have already run these.
    if (!m.HasModule(kTransferModule)) {
        m.AddProc(kTransferModule, 1, QStringLiteral("Przelewy - rachunki firmy, formaty, przelewy"), CreateTransferTablesV1);
        m.AddProc(kTransferModule, 2, QStringLiteral("Przelewy - identyfikator zbiorczy KSeF, faktury przelewu"), AddTransferDocumentsV2);
    }
    return true;
}

// Needs no connection, so a provider can be tested before a repository is made; the constructor
// and the migration steps use the same test.
bool TTransferRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Takes a connection it does not own, so the connection must outlive the repository. Tables are
// not created here; that is left to CreateSchema.
TTransferRepository::TTransferRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)kTransferMigrationsRegistered;
    // The null test comes before the provider test, which already dereferences the pointer.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium przelewów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        throw ETransferError(TransferProviderMessage(FConnection->ProviderName()));
    FCompanies = std::make_unique<TCompanyRepository>(FConnection);
}

TTransferRepository::~TTransferRepository() = default;

// Looks for przelew alone. A database that holds just the accounts table therefore reports no
// schema, although part of it is there.
bool TTransferRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("przelew")); }

// The company tables come first because the accounts, exports and transfers have foreign keys to
// firma. The migrator reports failure through its result and a text, which is turned into an
// exception here.
void TTransferRepository::CreateSchema()
{
    FCompanies->CreateSchema();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, kTransferModule, error))
        throw ETransferError(error);
}

// Reads the payer's name, address and NIP from the company on each call, so a changed company is
// seen at once. An unknown id throws instead of giving an empty payer.
TTransferPayer TTransferRepository::Payer(int ACompanyId)
{
    TCompany company;
    if (!FCompanies->FindById(ACompanyId, company))
        throw ETransferError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), ACompanyId));
    TTransferPayer p;
    p.Name = company.Name;
    p.Address1 = company.AddressLine1;
    p.Address2 = company.AddressLine2;
    p.Nip = company.Nip;
    return p;
}

// Accounts --------------------------------------------------------------------------------------------

TCompanyBankAccountList TTransferRepository::GetAccounts(int ACompanyId, bool AOnlyActive)
{
    QString sql = kAccountColumns + QStringLiteral(" WHERE id_firma = :id_firma");
    if (AOnlyActive)
        sql += QStringLiteral(" AND aktywny = 1");
    // Default accounts come first, and DefaultAccount depends on that order. The id at the end
    // settles equal names, so the list does not change its order between calls.
    sql += QStringLiteral(" ORDER BY domyslny DESC, waluta, nazwa, id");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TCompanyBankAccountList r;
    // The reader is made once and follows the query as it moves, so it needs no renewal per row.
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back(ReadCompanyAccount(row));
    return r;
}

// Finds inactive accounts too and does not look at the company; DeleteAccount compares the company
// itself. The output is reset first, so a miss leaves an empty account.
bool TTransferRepository::FindAccount(int AId, TCompanyBankAccount& AAccount)
{
    AAccount = TCompanyBankAccount();
    TDbQuery q(*FConnection, kAccountColumns + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    AAccount = ReadCompanyAccount(TDbRow(q));
    return true;
}

// Takes the first active account in the currency. Since GetAccounts lists default ones first, a
// default wins, but without one an ordinary account is returned: with a default EUR account and a
// plain PLN one, asking for "pln" gives the PLN account.
bool TTransferRepository::DefaultAccount(int ACompanyId, const QString& ACurrency, TCompanyBankAccount& AAccount)
{
    AAccount = TCompanyBankAccount();
    for (const TCompanyBankAccount& a : GetAccounts(ACompanyId, true))
        if (a.CurrencyCode.compare(ACurrency, Qt::CaseInsensitive) == 0) {
            AAccount = a;
            return true;
        }
    return false;
}

// Works on a normalized copy and writes it back at the end, so the caller's account is unchanged
// if a check or a statement throws. A new account has Id 0 and receives its id on return.
void TTransferRepository::SaveAccount(TCompanyBankAccount& AAccount)
{
    RequireTransferRight({QStringLiteral("TRANSFERS"), QStringLiteral("INVOICES")}, TUserPermission::upEdit);
    TCompanyBankAccount a = NormalizeCompanyAccount(AAccount);
    const QString invalid = a.Validate();
    if (!invalid.isEmpty())
        throw ETransferError(invalid);
    {
        // The braces end this query before the transaction starts. Leaving out the account's own
        // id lets an existing account be saved with its number unchanged; for a new one the id is
        // 0.
        TDbQuery dup(*FConnection, QStringLiteral("SELECT COUNT(*) FROM firma_rachunek WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"));
        SetParamInt(dup, QStringLiteral("id_firma"), a.CompanyId);
        SetParamText(dup, QStringLiteral("numer"), a.AccountNumber);
        SetParamInt(dup, QStringLiteral("id"), a.Id);
        dup.Open();
        if (dup.Fields(0).AsInteger() > 0)
            throw ETransferError(QStringLiteral("Ten rachunek jest już zapisany w firmie."));
    }
    // Saving the account and taking the default flag from the others belong to one transaction, so
    // a failure between them does not leave two defaults.
    RunInTransaction(*FConnection, [&] {
        // Shared by both branches; the parameter names equal the column names in the UPDATE and in
        // the insert list.
        const auto bindAccount = [&a](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), a.CompanyId);
            SetParamText(Q, QStringLiteral("nazwa"), a.Name);
            SetParamText(Q, QStringLiteral("numer"), a.AccountNumber);
            SetParamText(Q, QStringLiteral("waluta"), a.CurrencyCode);
            SetParamBool(Q, QStringLiteral("domyslny"), a.IsDefault);
            SetParamBool(Q, QStringLiteral("aktywny"), a.Active);
        };
        if (a.Id != 0) {
            // The company is part of the condition, so an account cannot be changed through, or
            // moved to, another company. In that case no row matches and the error below is
            // thrown.
            TDbQuery q(*FConnection, QStringLiteral("UPDATE firma_rachunek SET nazwa = :nazwa, numer = :numer, waluta = :waluta, "
                                                    "domyslny = :domyslny, aktywny = :aktywny WHERE id = :id AND id_firma = :id_firma"));
            bindAccount(q);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
            if (q.RowsAffected() == 0)
                throw ETransferError(QStringLiteral("Nie znaleziono rachunku firmy do zmiany."));
        } else {
            a.Id = DbInsertReturningId(*FConnection, QStringLiteral("firma_rachunek"),
                                       DbColumnList(QStringLiteral("id_firma, nazwa, numer, waluta, domyslny, aktywny")), bindAccount);
        }
        // Keeps at most one default per company and currency. It must follow the insert, because a
        // new account has its id only then and would otherwise lose the flag too. Saving PLN
        // account 7 as default clears the flag of PLN account 3 and leaves EUR account 5 alone.
        if (a.IsDefault) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE firma_rachunek SET domyslny = 0 WHERE id_firma = :id_firma AND waluta = :waluta AND id <> :id"));
            SetParamInt(q, QStringLiteral("id_firma"), a.CompanyId);
            SetParamText(q, QStringLiteral("waluta"), a.CurrencyCode);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
        }
    });
    AAccount = a;
}

// An unknown id and an account of another company are both ignored without an error, so repeating
// a deletion does no harm.
void TTransferRepository::DeleteAccount(int ACompanyId, int AId)
{
    RequireTransferRight({QStringLiteral("TRANSFERS"), QStringLiteral("INVOICES")}, TUserPermission::upEdit);
    TCompanyBankAccount a;
    if (!FindAccount(AId, a) || a.CompanyId != ACompanyId)
        return;
    // Transfers refer to the account by a foreign key. Counting them first allows a message with
    // the number of uses and the advice to deactivate the account instead.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM przelew WHERE id_firma_rachunek = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    const int uses = q.Fields(0).AsInteger();
    q.Close();
    if (uses > 0)
        throw ETransferError(Format(QStringLiteral("Rachunku %s nie można usunąć - jest użyty w przelewach (%d). Oznacz go jako nieaktywny."),
                                    a.DisplayText(), uses));
    TDbQuery d(*FConnection, QStringLiteral("DELETE FROM firma_rachunek WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(d, QStringLiteral("id"), AId);
    SetParamInt(d, QStringLiteral("id_firma"), ACompanyId);
    d.ExecSQL();
}

// Transfers -------------------------------------------------------------------------------------------

TTransfers TTransferRepository::GetTransfers(const TTransferFilter& AFilter)
{
    // This condition is used twice, for the transfers and inside the subquery for their documents,
    // so both reads cover the same rows. A date limit of 0 or less means no limit on that side,
    // and both limits are inclusive.
    QString where = QStringLiteral(" WHERE id_firma = :id_firma");
    if (AFilter.DateFrom > 0)
        where += QStringLiteral(" AND data_realizacji >= :data_od");
    if (AFilter.DateTo > 0)
        where += QStringLiteral(" AND data_realizacji <= :data_do");
    // One binder serves both queries, as they contain the same condition. The limits are cut to
    // whole days.
    const auto bind = [&AFilter](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), AFilter.CompanyId);
        SetParamDate(Q, QStringLiteral("data_od"), DateOf(AFilter.DateFrom));
        SetParamDate(Q, QStringLiteral("data_do"), DateOf(AFilter.DateTo));
    };
    TTransfers result;
    // Maps a transfer's id to its index in result, so documents can be attached without a query
    // per transfer or a search through the list.
    QHash<int, size_t> positions;
    TDbQuery q(*FConnection, TransferSelect() + where + QStringLiteral(" ORDER BY data_realizacji DESC, id DESC"));
    bind(q);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TTransfer t = ReadTransferRow(row);
        // Statuses are filtered here and not in SQL; an empty set lets every status through.
        if (!AFilter.Statuses.empty() && !AFilter.Statuses.contains(t.Status))
            continue;
        // Recorded before push_back, while size() is still the index the transfer is about to get.
        // If ids 40, 38 and 35 are read and 38 is filtered out, the map holds 40 at 0 and 35 at 1.
        positions.insert(t.Id, result.size());
        result.push_back(std::move(t));
    }
    q.Close();
    if (result.empty())
        return result;
    // Reads the documents of the whole period in one query, sorted by position within each
    // transfer, so plain appending keeps their order.
    q.SetSQL(kDocumentColumns + QStringLiteral(" WHERE id_przelew IN (SELECT id FROM przelew") + where
             + QStringLiteral(") ORDER BY id_przelew, lp"));
    bind(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        // The subquery knows nothing of the status filter, so documents of skipped transfers
        // arrive as well; their ids are not in the map and they are dropped.
        const auto it = positions.constFind(row.Int("id_przelew"));
        if (it != positions.constEnd())
            result[it.value()].Documents.push_back(ReadTransferDocumentRow(row));
    }
    return result;
}

// Builds the transfer with its documents in a local value and assigns it at the end. ATransfer is
// emptied at the start, so a miss or an exception leaves it empty instead of half filled.
bool TTransferRepository::FindTransfer(int AId, TTransfer& ATransfer)
{
    ATransfer = TTransfer();
    TDbQuery q(*FConnection, TransferSelect() + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    const TDbRow row(q);
    TTransfer t = ReadTransferRow(row);
    // The same query object is used again for the documents, so the first result is closed before
    // its SQL changes. The reader row stays bound to the object and serves both.
    q.Close();
    q.SetSQL(kDocumentColumns + QStringLiteral(" WHERE id_przelew = :id_przelew ORDER BY lp"));
    SetParamInt(q, QStringLiteral("id_przelew"), AId);
    for (q.Open(); !q.Eof(); q.Next())
        t.Documents.push_back(ReadTransferDocumentRow(row));
    ATransfer = std::move(t);
    return true;
}

// Inserts when Id is 0 and updates otherwise; the right asked for differs in the same way. The
// work is done on a normalized copy, which replaces the caller's transfer only after the
// transaction.
void TTransferRepository::SaveTransfer(TTransfer& ATransfer)
{
    RequireTransferRight(kTransfersFunctions, ATransfer.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TTransfer t = NormalizeTransfer(ATransfer);
    t.ModifiedAt = Now();
    RunInTransaction(*FConnection, [&] {
        const QStringList& columns = TransferWriteColumns();
        if (t.Id != 0) {
            QStringList assignments;
            // The creator and creation time are left out of an update, so the stored values stay
            // even if the caller passes others.
            for (const QString& c : columns)
                if (c != QLatin1String("utworzyl") && c != QLatin1String("data_utworzenia"))
                    assignments << c + QStringLiteral(" = :") + c;
            TDbQuery q(*FConnection, QStringLiteral("UPDATE przelew SET ") + assignments.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE id = :id"));
            BindTransferRow(q, t);
            SetParamInt(q, QStringLiteral("id"), t.Id);
            q.ExecSQL();
            // No matching row means the transfer is gone, for example deleted meanwhile. Throwing
            // here stops the save before documents are written for a missing parent.
            if (q.RowsAffected() == 0)
                throw ETransferError(QStringLiteral("Nie znaleziono przelewu do zmiany."));
        } else {
            // A creation time given by the caller is kept; otherwise creation and modification get
            // the same moment.
            if (t.CreatedAt == 0)
                t.CreatedAt = t.ModifiedAt;
            t.Id = DbInsertReturningId(*FConnection, QStringLiteral("przelew"), columns,
                                       [&t](TDbQuery& Q) { BindTransferRow(Q, t); });
        }
        // Documents are replaced as a whole instead of being compared one by one. For a new
        // transfer this deletes nothing. It must come before the inserts, because reused positions
        // would break the unique pair (id_przelew, lp).
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM przelew_dokument WHERE id_przelew = :id_przelew"));
        SetParamInt(del, QStringLiteral("id_przelew"), t.Id);
        del.ExecSQL();
        TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO przelew_dokument (id_przelew, lp, id_faktura_zakupu, numer, numer_ksef, kwota, "
                                                  "kwota_vat) VALUES (:id_przelew, :lp, :id_faktura_zakupu, :numer, :numer_ksef, :kwota, :kwota_vat)"));
        // One prepared INSERT is executed per document with new parameter values. Positions start
        // at 1 and follow the vector, so changing the order in Documents changes the stored order.
        for (size_t i = 0; i < t.Documents.size(); ++i) {
            TTransferDocument& d = t.Documents[i];
            const int position = static_cast<int>(i) + 1;
            // The column is NOT NULL and readers need something to show, so the third document
            // without a number becomes "Dokument 3". The change is made in t and thus reaches the
            // caller.
            if (d.Number.isEmpty())
                d.Number = Format(QStringLiteral("Dokument %d"), position);
            // Cut to the widths of the columns, 256 here and 35 for the KSeF number, because SQL
            // Server refuses a longer text.
            d.Number = d.Number.left(256);
            d.KsefNumber = d.KsefNumber.left(35);
            SetParamInt(ins, QStringLiteral("id_przelew"), t.Id);
            SetParamInt(ins, QStringLiteral("lp"), position);
            SetParamIntOrNull(ins, QStringLiteral("id_faktura_zakupu"), d.PurchaseId);
            SetParamText(ins, QStringLiteral("numer"), d.Number);
            SetParamText(ins, QStringLiteral("numer_ksef"), d.KsefNumber);
            SetParamCurrency(ins, QStringLiteral("kwota"), TransferMoney(d.Amount));
            SetParamCurrency(ins, QStringLiteral("kwota_vat"), TransferMoney(d.VatAmount));
            ins.ExecSQL();
        }
    });
    ATransfer = t;
}

// A transfer that is already gone is ignored. The status is not examined here, so a caller that
// wants to keep exported transfers must check that itself.
void TTransferRepository::DeleteTransfer(int AId)
{
    RequireTransferRight(kTransfersFunctions, TUserPermission::upDelete);
    TTransfer stored;
    if (!FindTransfer(AId, stored))
        return;
    RunInTransaction(*FConnection, [&] {
        // Documents are removed first by hand, so the deletion does not rest on ON DELETE CASCADE,
        // which SQLite applies only when foreign keys are switched on for the connection.
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM przelew_dokument WHERE id_przelew = :id_przelew"));
        SetParamInt(q, QStringLiteral("id_przelew"), AId);
        q.ExecSQL();
        q.SetSQL(QStringLiteral("DELETE FROM przelew WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
}

// Changes the status, the export link and the modification time without rewriting the rest of the
// transfer. It does not judge whether the step from the old status to the new one makes sense.
void TTransferRepository::SetTransferStatus(int AId, TTransferStatus AStatus, int AExportId)
{
    RequireTransferRight(kTransfersFunctions, TUserPermission::upEdit);
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_przelew_eksport FROM przelew WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        throw ETransferError(Format(QStringLiteral("Nie znaleziono przelewu (id %d)."), AId));
    // An export id of 0 keeps the stored link: if the row holds 12, then 0 writes 12 again and 15
    // replaces it. The link therefore cannot be removed through this method.
    const int exportId = AExportId != 0 ? AExportId : q.Fields(0).AsInteger();
    q.Close();
    q.SetSQL(QStringLiteral("UPDATE przelew SET stan = :stan, id_przelew_eksport = :id_przelew_eksport, "
                            "data_modyfikacji = :data_modyfikacji WHERE id = :id"));
    SetParamInt(q, QStringLiteral("stan"), TransferStatusCode(AStatus));
    SetParamIntOrNull(q, QStringLiteral("id_przelew_eksport"), exportId);
    SetParamDate(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

void TTransferRepository::SetWhiteList(int AId, TTransferWhiteListStatus AStatus, TDateTime ADate, const QString& AEvidence)
{
    // The outcome of the check belongs to the transfer's save: whoever may add or edit it stores it.
    RequireSessionRight<ETransferError>(kTransfersFunctions.first(), {TUserPermission::upAdd, TUserPermission::upEdit},
                                        NoPermissionMessage(TUserPermission::upEdit));
    // Writes the three fields of the check alone and leaves data_modyfikacji as it is. The
    // evidence is cut to its column's 50 characters, and an unknown id updates no row without
    // raising an error.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE przelew SET status_bialej_listy = :status_bialej_listy, data_bialej_listy = "
                                            ":data_bialej_listy, dowod_bialej_listy = :dowod_bialej_listy WHERE id = :id"));
    SetParamInt(q, QStringLiteral("status_bialej_listy"), TransferWhiteListCode(AStatus));
    SetParamDate(q, QStringLiteral("data_bialej_listy"), ADate);
    SetParamText(q, QStringLiteral("dowod_bialej_listy"), AEvidence.left(50));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Formats ---------------------------------------------------------------------------------------------

TTransferFileFormats TTransferRepository::GetFormats(bool AOnlyActive)
{
    // Built-in formats come first, then the user's, each group by name. AOnlyActive suits a choice
    // for export, while the management list also needs the inactive ones.
    QString sql = kFormatColumns;
    if (AOnlyActive)
        sql += QStringLiteral(" WHERE aktywny = 1");
    sql += QStringLiteral(" ORDER BY wbudowany DESC, nazwa");
    TDbQuery q(*FConnection, sql);
    TTransferFileFormats r;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back(ReadTransferFormatRow(row));
    return r;
}

// Returns inactive formats too. The output is emptied first, so after a miss it holds no earlier
// format.
bool TTransferRepository::FindFormat(int AId, TTransferFileFormat& AFormat)
{
    AFormat = TTransferFileFormat();
    TDbQuery q(*FConnection, kFormatColumns + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    AFormat = ReadTransferFormatRow(TDbRow(q));
    return true;
}

// Reads all formats and compares the names in memory with IndexOfFormatName, the function that
// CopyName in the formats window uses, so both have the same idea of equal names whatever the
// database's collation.
bool TTransferRepository::FindFormatByName(const QString& AName, TTransferFileFormat& AFormat)
{
    AFormat = TTransferFileFormat();
    const TTransferFileFormats all = GetFormats(false);
    const int i = IndexOfFormatName(all, AName);
    if (i < 0)
        return false;
    AFormat = all[static_cast<size_t>(i)];
    return true;
}

// The checks run from cheap to costly: right, built-in flag, content, name, stored row. AFormat
// gets the normalized values and the id only after a successful write.
void TTransferRepository::SaveFormat(TTransferFileFormat& AFormat)
{
    TTransferFileFormat f = AFormat.Normalized();
    RequireTransferRight({QStringLiteral("TRANSFERS")}, f.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    const QString builtInMessage = QStringLiteral("Formatu wbudowanego nie można zmieniać - utwórz kopię i zmień kopię.");
    if (f.BuiltIn)
        throw ETransferError(builtInMessage);
    QString invalid;
    if (!f.Validate(invalid))
        throw ETransferError(invalid);
    TTransferFileFormat same;
    // Inactive formats count too, as the unique constraint covers them. Finding the format itself
    // is no conflict, so it can be saved under its own name.
    if (FindFormatByName(f.Name, same) && same.Id != f.Id)
        throw ETransferError(Format(QStringLiteral("Format o nazwie \"%s\" już istnieje."), f.Name));
    if (f.Id != 0) {
        TTransferFileFormat stored;
        if (!FindFormat(f.Id, stored))
            throw ETransferError(QStringLiteral("Nie znaleziono formatu do zmiany."));
        // The flag passed in may have been cleared by the caller, so the stored one decides as
        // well; a built-in row cannot be changed by sending it as a user's format.
        if (stored.BuiltIn)
            throw ETransferError(builtInMessage);
        TDbQuery q(*FConnection, QStringLiteral("UPDATE przelew_format SET nazwa = :nazwa, opis = :opis, kodowanie = :kodowanie, "
                                                "koniec_linii = :koniec_linii, rozszerzenie = :rozszerzenie, naglowek = :naglowek, "
                                                "pozycja = :pozycja, stopka = :stopka, wbudowany = :wbudowany, aktywny = :aktywny, "
                                                "data_modyfikacji = :data_modyfikacji WHERE id = :id"));
        BindTransferFormatRow(q, f);
        SetParamInt(q, QStringLiteral("id"), f.Id);
        q.ExecSQL();
    } else {
        f.Id = DbInsertReturningId(*FConnection, QStringLiteral("przelew_format"),
                                   DbColumnList(QStringLiteral("nazwa, opis, kodowanie, koniec_linii, rozszerzenie, naglowek, "
                                                               "pozycja, stopka, wbudowany, aktywny, data_modyfikacji")),
                                 [&f](TDbQuery& Q) { BindTransferFormatRow(Q, f); });
    }
    AFormat = f;
}

// A missing format is ignored, a built-in one is refused. The flag is read from the database and
// not taken from the caller.
void TTransferRepository::DeleteFormat(int AId)
{
    RequireTransferRight({QStringLiteral("TRANSFERS")}, TUserPermission::upDelete);
    TTransferFileFormat f;
    if (!FindFormat(AId, f))
        return;
    if (f.BuiltIn)
        throw ETransferError(QStringLiteral("Formatu wbudowanego nie można usunąć."));
    // Exports keep a foreign key to the format. Counting them first gives a message that suggests
    // deactivating it, instead of a database error.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM przelew_eksport WHERE id_przelew_format = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    const int uses = q.Fields(0).AsInteger();
    q.Close();
    if (uses > 0)
        throw ETransferError(Format(QStringLiteral("Formatu \"%s\" nie można usunąć - użyto go w eksportach przelewów. "
                                                   "Oznacz go jako nieaktywny."),
                                    f.Name));
    q.SetSQL(QStringLiteral("DELETE FROM przelew_format WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Brings the stored built-in formats in line with the definitions in the program and returns how
// many rows were inserted or updated. With one format missing, one outdated and one equal, the
// result is 2. Built-in rows whose definition no longer exists are left in place.
int TTransferRepository::EnsureBuiltInFormats()
{
    RequireSessionRight<ETransferError>(kTransfersFunctions.first(), {TUserPermission::upAdd, TUserPermission::upEdit},
                                        NoPermissionMessage(TUserPermission::upEdit));
    // Read once before the loop; formats inserted on the way are not added to this list, so
    // definitions need distinct names.
    const TTransferFileFormats stored = GetFormats(false);
    int changed = 0;
    for (const TTransferFileFormat& definition : BuiltInTransferFormats()) {
        const int i = IndexOfFormatName(stored, definition.Name);
        if (i < 0) {
            TDbQuery q(*FConnection, QStringLiteral("INSERT INTO przelew_format (nazwa, opis, kodowanie, koniec_linii, rozszerzenie, naglowek, "
                                                    "pozycja, stopka, wbudowany, aktywny, data_modyfikacji) VALUES (:nazwa, :opis, "
                                                    ":kodowanie, :koniec_linii, :rozszerzenie, :naglowek, :pozycja, :stopka, :wbudowany, "
                                                    ":aktywny, :data_modyfikacji)"));
            BindTransferFormatRow(q, definition);
            q.ExecSQL();
            ++changed;
            continue;
        }
        const TTransferFileFormat& row = stored[static_cast<size_t>(i)];
        if (!row.BuiltIn)
            continue; // a user's format of that name wins
        // Compares what a definition prescribes and skips equal rows, which saves a write and
        // keeps their modification time. A new template field must be added here, or a change in
        // it would not reach existing databases.
        if (row.Description == definition.Description && row.Encoding == definition.Encoding && row.LineBreak == definition.LineBreak
            && row.FileExtension == definition.FileExtension && row.HeaderTemplate == definition.HeaderTemplate
            && row.LineTemplate == definition.LineTemplate && row.FooterTemplate == definition.FooterTemplate)
            continue;
        // Active is the one field taken from the stored row, so a built-in format that was
        // switched off stays off after its definition changes.
        TTransferFileFormat refreshed = definition;
        refreshed.Active = row.Active;
        // The name is not set, because the row was found by it. Keeping the id preserves the links
        // from earlier exports.
        TDbQuery q(*FConnection, QStringLiteral("UPDATE przelew_format SET opis = :opis, kodowanie = :kodowanie, koniec_linii = :koniec_linii, "
                                                "rozszerzenie = :rozszerzenie, naglowek = :naglowek, pozycja = :pozycja, stopka = :stopka, "
                                                "wbudowany = :wbudowany, aktywny = :aktywny, data_modyfikacji = :data_modyfikacji WHERE id = :id"));
        BindTransferFormatRow(q, refreshed);
        SetParamInt(q, QStringLiteral("id"), row.Id);
        q.ExecSQL();
        ++changed;
    }
    return changed;
}

// Exports ---------------------------------------------------------------------------------------------

void TTransferRepository::AddExport(TTransferExport& AExport)
{
    // Recording an export asks for the edit right, the same as SetTransferStatus, which links
    // transfers to it.
    RequireTransferRight(kTransfersFunctions, TUserPermission::upEdit);
    // A missing time is filled in directly in AExport, so the caller sees the time that is stored.
    // The file name below is likewise cut in the caller's record, to the 260 characters of its
    // column.
    if (AExport.ExportedAt == 0)
        AExport.ExportedAt = Now();
    AExport.FileName = AExport.FileName.left(260);
    // The new id goes back to the caller, who needs it to link the exported transfers through
    // SetTransferStatus.
    AExport.Id = DbInsertReturningId(*FConnection, QStringLiteral("przelew_eksport"),
                                     DbColumnList(QStringLiteral("id_firma, id_przelew_format, nazwa_formatu, nazwa_pliku, "
                                                                 "liczba, suma, data_eksportu, uzytkownik")),
                                   [&AExport](TDbQuery& Q) {
                                       SetParamInt(Q, QStringLiteral("id_firma"), AExport.CompanyId);
                                       // The format is optional in the table; its name is stored
                                       // beside it, so the record still says which format was
                                       // used.
                                       SetParamIntOrNull(Q, QStringLiteral("id_przelew_format"), AExport.FormatId);
                                       SetParamText(Q, QStringLiteral("nazwa_formatu"), AExport.FormatName);
                                       SetParamText(Q, QStringLiteral("nazwa_pliku"), AExport.FileName);
                                       SetParamInt(Q, QStringLiteral("liczba"), AExport.Count);
                                       // Rounded to two places like the amounts of the transfers,
                                       // to suit the DECIMAL(18,2) column.
                                       SetParamCurrency(Q, QStringLiteral("suma"), TransferMoney(AExport.Total));
                                       SetParamDate(Q, QStringLiteral("data_eksportu"), AExport.ExportedAt);
                                       SetParamText(Q, QStringLiteral("uzytkownik"), AExport.ExportedBy);
                                   });
}

TTransferExports TTransferRepository::GetExports(int ACompanyId)
{
    // Newest first; the id settles exports with an equal stored time, so the later record comes
    // before the earlier one.
    TDbQuery q(*FConnection, kExportColumns + QStringLiteral(" WHERE id_firma = :id_firma ORDER BY data_eksportu DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TTransferExports r;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back(ReadTransferExportRow(row));
    return r;
}
