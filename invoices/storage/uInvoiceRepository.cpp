/*
 * Ties invoice storage to one company and one connection, and looks after what an invoice needs
 * around it: seller data, bank account, footer texts and numbering series. FDraftId is the shared
 * switch: while it is not zero, TableName and the row inserts go to the "_rob" tables, whereas
 * series and counters call Insert with the real table names. An invoice number starts with
 * FindDefaultSeries, which picks the series; NextNumber then raises the counter of the period and
 * formats the result. The counter may be moved by hand through SetLastNumber, but not below a
 * number already given. Changes to settings check the user's right first, apart from the creation
 * of default series.
 */
#include "invoices/storage/uInvoiceRepository.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uDbTransaction.h"
#include "db/uProgramParameters.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QLocale>
#include <QSet>

namespace {

// Ends inside the WHERE clause, so a caller can add further AND conditions or an ORDER BY. The
// parameter :id_firma is left for the caller to set.
const QString kSeriesSelect = QStringLiteral(
    "SELECT id, id_firma, rodzaj_faktury, symbol, nazwa, wzorzec, okres_numeracji, domyslna, aktywna FROM faktura_seria "
    "WHERE id_firma = :id_firma");

// These four values pick the counter row of one series in one period, and SetCounterKey sets them
// together. The leading space matters, as the text is glued to the end of a statement.
const QString kCounterKey = QStringLiteral(
    " WHERE id_faktura_seria = :id_faktura_seria AND rok = :rok AND miesiac = :miesiac AND dzien = :dzien");

// The company's id is part of the name, so companies sharing a database keep separate footers:
// company 3 and text 1 give "faktura.3.stopka_1". Texts already saved are found by this name, so a
// change to its form would lose them.
QString FooterParameterName(int ACompanyId, int AText)
{
    return Format(QStringLiteral("faktura.%d.stopka_%d"), ACompanyId, AText);
}

QString SeriesMissingMessage(int AId)
{
    return Format(QStringLiteral("Seria numeracji o identyfikatorze %d nie istnieje."), AId);
}

// AMax itself is still allowed: a symbol of 20 characters passes and one of 21 raises the error.
// AWhat is the UTF-8 word that opens the message.
void CheckSeriesTextLength(const QString& AText, int AMax, const char* AWhat)
{
    if (AText.size() > AMax)
        throw EInvoiceError(Format(QStringLiteral("%s serii numeracji może mieć najwyżej %d znaków."), QString::fromUtf8(AWhat), AMax));
}

} // namespace

// ---- footer -------------------------------------------------------------------------------------------

QString TInvoiceFooterSettings::Validate() const
{
    // An empty result means the texts are fine. The lengths are taken as they stand, spaces
    // included, so SaveFooterSettings trims before it calls this; when both texts are too long,
    // the first is reported.
    if (Text1.size() > MaxLength)
        return Format(QStringLiteral("Pierwszy tekst stopki ma %d znaków - najwyżej %d."), static_cast<int>(Text1.size()), MaxLength);
    if (Text2.size() > MaxLength)
        return Format(QStringLiteral("Drugi tekst stopki ma %d znaków - najwyżej %d."), static_cast<int>(Text2.size()), MaxLength);
    return {};
}

// ---- frame --------------------------------------------------------------------------------------------

bool TInvoiceRepository::IsSupportedProvider(const QString& AProvider)
{
    return IsInvoiceSchemaProvider(AProvider);
}

TInvoiceRepository::TInvoiceRepository(TDbConnection* AConnection, int ACompanyId) : FConnection(AConnection), FCompanyId(ACompanyId)
{
    // The null check has to come before the provider's name is asked for. A company id below 1 is
    // refused because the statements here filter by it.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium faktur wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        throw EInvoiceError(Format(QStringLiteral("Faktury są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."),
                                   FConnection->ProviderName()));
    if (ACompanyId < 1)
        throw EInvoiceError(QStringLiteral("Wybierz firmę, której faktury mają być wystawiane."));
    // The two helpers share the caller's connection. The repository holds just a pointer to it, so
    // the connection must outlive the repository.
    FCompanies = std::make_unique<TCompanyRepository>(FConnection);
    FTransfers = std::make_unique<TTransferRepository>(FConnection);
}

// Defined here and not in the header because deleting through unique_ptr needs the complete types
// of the two helper repositories, which this unit includes.
TInvoiceRepository::~TInvoiceRepository() = default;

void TInvoiceRepository::CreateSchema()
{
    // A schema error is passed on as EInvoiceError with the same message, so callers can handle
    // one type. Other exceptions go through unchanged.
    try {
        EnsureInvoiceTables(FConnection);
    } catch (const EInvoiceSchemaError& e) {
        throw EInvoiceError(e.Message());
    }
}

std::unique_ptr<TDbQuery> TInvoiceRepository::NewQuery(const QString& ASql) const
{
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

// The leading :: picks the free function; without it the name would mean this method, which takes
// no connection. Calls can nest, since EnsureDefaultSeries saves series inside its own
// transaction, so the free function has to cope with being called again from its body.
void TInvoiceRepository::RunInTransaction(const std::function<void()>& ABody)
{
    ::RunInTransaction(*FConnection, ABody);
}

// In draft mode "faktura" becomes "faktura_rob". Tables without such a twin must not be passed
// through here.
QString TInvoiceRepository::TableName(const QString& ATable) const
{
    return FDraftId != 0 ? ATable + QStringLiteral("_rob") : ATable;
}

// Follows the mode, as InsertRow does: the table name and the draft columns switch together. A
// table that must stay the real one is written with Insert directly.
int TInvoiceRepository::InsertRowReturningId(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams)
{
    return Insert(TableName(ATable), AColumns, ASetParams, FDraftId != 0, true);
}

void TInvoiceRepository::InsertRow(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams)
{
    Insert(TableName(ATable), AColumns, ASetParams, FDraftId != 0, false);
}

// Takes ATable as it is given and adds the two working columns only when ADraftColumns says so.
// Callers that write a real table pass false, even if a draft mode is on. The result is 0 when no
// id is asked for.
int TInvoiceRepository::Insert(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams,
                               bool ADraftColumns, bool AReturnId)
{
    const bool draft = ADraftColumns;
    QStringList columns = AColumns;
    if (draft)
        columns << QStringLiteral("id_dokument_roboczy") << QStringLiteral("id_nadrzedny_roboczy");
    // Kept prepared: a save of a long invoice inserts its lines through one statement.
    TDbQuery& q = CachedQuery(DbInsertSql(*FConnection, ATable, columns, AReturnId));
    // Has to run before the parent is looked up below, because the parent's id is taken from a
    // parameter set here. The statement is reused between calls, so the callback must set each
    // column it has named.
    if (ASetParams)
        ASetParams(q);
    if (draft) {
        SetParamInt(q, QStringLiteral("id_dokument_roboczy"), FDraftId);
        // A working row points to its parent's working row: a party contact to its party, any other
        // child to the invoice; the header has no parent.
        const TDbParam* parent = nullptr;
        // The contact's column is looked for first, since a contact hangs on its party and not on
        // the invoice itself.
        if (AColumns.contains(QStringLiteral("id_faktura_podmiot"), Qt::CaseInsensitive))
            parent = q.FindParam(QStringLiteral("id_faktura_podmiot"));
        else
            parent = q.FindParam(QStringLiteral("id_faktura"));
        // A line bound with id_faktura 41 gets 41 as its working parent too. When there is no such
        // parameter, or it is unset or null, as for a header, the column is written as a typed
        // NULL.
        if (parent && parent->Assigned() && !parent->IsNull())
            SetParamValue(q, QStringLiteral("id_nadrzedny_roboczy"), parent->Value());
        else
            SetParamNull(q, QStringLiteral("id_nadrzedny_roboczy"), TFieldType::Integer);
    }
    if (AReturnId)
        return DbExecInsertReturningId(q);
    q.ExecSQL();
    return 0;
}

// The full text of the statement is the key, so it suits texts that repeat and not ones with
// changing values written into them. The query is held by pointer and keeps its address when the
// container grows, which keeps returned references valid. Callers with the same text share one
// query, so one must be done with it before the next uses it.
TDbQuery& TInvoiceRepository::CachedQuery(const QString& ASql)
{
    auto it = FStatements.find(ASql);
    if (it == FStatements.end())
        it = FStatements.insert(ASql, std::make_shared<TDbQuery>(*FConnection, ASql));
    return *it.value();
}

double TInvoiceRepository::ReadDouble(const TDbQuery& AQuery, const QString& AColumn)
{
    return ReadDouble(AQuery.FieldByName(AColumn));
}

double TInvoiceRepository::ReadDouble(const TDbField& f)
{
    // Null reads as 0, so a caller that has to tell null from zero must check the field itself.
    if (f.IsNull())
        return 0;
    switch (f.DataType()) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::Bcd: return f.AsFloat();
    default: break;
    }
    // Other field types are read as text with a decimal point, whatever the user's locale: " 12.50
    // " gives 12.5. Text that is not a number gives 0 and no error.
    bool ok = false;
    const double v = QLocale::c().toDouble(f.AsString().trimmed(), &ok);
    return ok ? v : 0;
}

Currency TInvoiceRepository::ReadCurrency(const TDbQuery& AQuery, const QString& AColumn)
{
    return ReadCurrency(AQuery.FieldByName(AColumn));
}

Currency TInvoiceRepository::ReadCurrency(const TDbField& AField)
{
    // The value travels as a floating-point number, and the rounding brings it back to an exact
    // invoice amount.
    return AField.IsNull() ? Currency() : RoundInvoiceAmount(ReadDouble(AField));
}

// ---- seller, bank accounts, footer ----------------------------------------------------------------------

TInvoicePartyEntry TInvoiceRepository::SellerFromCompany(const TCompany& ACompany) const
{
    TInvoiceParty p;
    p.TaxIdType = TTaxIdType::tiNip;
    p.TaxId = ACompany.Nip;
    p.TaxIdCountry = QStringLiteral("PL");
    // A full name that is empty or just spaces is replaced by the short one.
    p.Name = ACompany.Name.trimmed().isEmpty() ? ACompany.ShortName : ACompany.Name;
    p.Address.CountryCode = QStringLiteral("PL");
    p.Address.Line1 = ACompany.AddressLine1;
    p.Address.Line2 = ACompany.AddressLine2;
    // The first line decides: without it the second line is ignored and the party has no
    // correspondence address.
    if (!ACompany.CorrAddressLine1.trimmed().isEmpty()) {
        p.HasCorrespondenceAddress = true;
        p.CorrespondenceAddress.CountryCode = QStringLiteral("PL");
        p.CorrespondenceAddress.Line1 = ACompany.CorrAddressLine1;
        p.CorrespondenceAddress.Line2 = ACompany.CorrAddressLine2;
    }
    // One contact is added when either the e-mail or the phone is filled, so the other part of it
    // may be empty.
    if (!ACompany.Email.trimmed().isEmpty() || !ACompany.Phone.trimmed().isEmpty())
        AddPartyContact(p.Contacts, TPartyContact{ACompany.Email, ACompany.Phone});
    return MakePartyEntry(TInvoicePartyKind::ipkSeller, p);
}

TInvoiceBankAccount TInvoiceRepository::BankAccountFromCompany(const TCompanyBankAccount& AAccount) const
{
    TInvoiceBankAccount a;
    // Just the number is taken over, in its normalized form; the other fields of the account keep
    // their defaults.
    a.Number = NormalizeCompanyAccount(AAccount).AccountNumber;
    return a;
}

TCompanyBankAccountList TInvoiceRepository::CompanyBankAccounts()
{
    // A database where the accounts table has not been created yet gives an empty list instead of
    // an SQL error.
    if (!TableExists(*FConnection, QStringLiteral("firma_rachunek")))
        return {};
    return FTransfers->GetAccounts(FCompanyId, true);
}

bool TInvoiceRepository::DefaultBankAccount(const QString& ACurrency, TInvoiceBankAccount& AAccount)
{
    // Cleared at the start, so on a false result the caller does not keep an account from an
    // earlier call.
    AAccount = TInvoiceBankAccount();
    QString currency = ACurrency.trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("PLN");
    // The account the company marked as default for the currency, else its first account in it.
    const TCompanyBankAccountList accounts = CompanyBankAccounts();
    // Two passes over the list: the first accepts marked accounts only, the second any account in
    // the currency. With EUR, PLN and a marked PLN account, "pln" gives the third one; without the
    // mark it gives the second. Case and outer spaces in the codes do not matter.
    for (bool defaultOnly : {true, false})
        for (const TCompanyBankAccount& a : accounts)
            if ((a.IsDefault || !defaultOnly) && a.CurrencyCode.trimmed().compare(currency, Qt::CaseInsensitive) == 0) {
                AAccount = BankAccountFromCompany(a);
                return true;
            }
    return false;
}

TInvoiceFooterSettings TInvoiceRepository::FooterSettings()
{
    TInvoiceFooterSettings s;
    // Reading does not create the table; until the first save the texts are simply empty.
    if (!TableExists(*FConnection, QStringLiteral("parametr_programu")))
        return s;
    TProgramParameters params(FConnection);
    s.Text1 = params.GetString(FooterParameterName(FCompanyId, 1), QString());
    s.Text2 = params.GetString(FooterParameterName(FCompanyId, 2), QString());
    return s;
}

void TInvoiceRepository::SaveFooterSettings(const TInvoiceFooterSettings& ASettings)
{
    RequireSettingsRight();
    // Trimmed before the check, so spaces at the ends do not use up the allowed length and are not
    // stored.
    TInvoiceFooterSettings s;
    s.Text1 = ASettings.Text1.trimmed();
    s.Text2 = ASettings.Text2.trimmed();
    const QString message = s.Validate();
    if (!message.isEmpty())
        throw EInvoiceError(message);
    // The parameters' table may not exist yet, so its module is registered and migrated before
    // anything is written. The order matters: the migrator has to know the module before it is
    // asked to run it.
    RegisterProgramParametersMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, QStringLiteral("ParametryProgramu"), error))
        throw EInvoiceError(error);
    TProgramParameters params(FConnection);
    // Both texts are saved together, so a failure does not leave a new first text beside an old
    // second one.
    RunInTransaction([&] {
        params.SetString(FooterParameterName(FCompanyId, 1), s.Text1);
        params.SetString(FooterParameterName(FCompanyId, 2), s.Text2);
    });
}

// ---- numbering series -----------------------------------------------------------------------------------

TInvoiceSeriesList TInvoiceRepository::GetSeries(bool AActiveOnly)
{
    QString sql = kSeriesSelect;
    if (AActiveOnly)
        sql += QStringLiteral(" AND aktywna = 1");
    // The order by symbol is more than display: FindDefaultSeries falls back on the first series
    // in this order.
    sql += QStringLiteral(" ORDER BY symbol");
    TDbQuery q(*FConnection, sql);
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    TInvoiceSeriesList r;
    for (q.Open(); !q.Eof(); q.Next()) {
        TInvoiceSeries s;
        s.Id = qRow.Int("id");
        s.CompanyId = qRow.Int("id_firma");
        s.Kind = InvoiceKindFromCode(qRow.Text("rodzaj_faktury"));
        s.Symbol = qRow.Text("symbol");
        s.Name = qRow.Text("nazwa");
        s.Pattern = qRow.Text("wzorzec");
        s.Period = NumberingPeriodFromDb(qRow.Int("okres_numeracji"));
        s.IsDefault = qRow.Bool("domyslna");
        s.Active = qRow.Bool("aktywna");
        r.append(s);
    }
    return r;
}

bool TInvoiceRepository::FindSeriesById(int AId, TInvoiceSeries& ASeries)
{
    // Searching the company's own list makes another company's series count as missing, while
    // inactive ones are found. ASeries is left untouched when the result is false.
    for (const TInvoiceSeries& s : GetSeries(false))
        if (s.Id == AId) {
            ASeries = s;
            return true;
        }
    return false;
}

// Besides loading the series, this serves as the check that it belongs to the company; some
// callers use it for that alone.
TInvoiceSeries TInvoiceRepository::RequireSeries(int AId)
{
    TInvoiceSeries s;
    if (!FindSeriesById(AId, s))
        throw EInvoiceError(SeriesMissingMessage(AId));
    return s;
}

// The right is checked here and not in the method below, because EnsureDefaultSeries has to be
// able to save without it.
void TInvoiceRepository::SaveSeries(TInvoiceSeries& ASeries)
{
    RequireSettingsRight();
    SaveSeriesUnchecked(ASeries);
}

// Checks the texts, protects the numbering of a series already in use, then writes it together
// with the change of default. ASeries gets its new id at the very end, while CompanyId is set on
// the way and stays set even if a later check fails.
void TInvoiceRepository::SaveSeriesUnchecked(TInvoiceSeries& ASeries)
{
    const QString symbol = ASeries.Symbol.trimmed();
    if (symbol.isEmpty())
        throw EInvoiceError(QStringLiteral("Podaj symbol serii numeracji."));
    QString error;
    if (!ValidateNumberPattern(ASeries.Pattern, error))
        throw EInvoiceError(error);
    // The columns' widths; SQLite would store a longer text, SQL Server would refuse it in English.
    CheckSeriesTextLength(symbol, 20, "Symbol");
    CheckSeriesTextLength(ASeries.Name, 100, "Nazwa");
    CheckSeriesTextLength(ASeries.Pattern, 100, "Wzorzec");
    ASeries.CompanyId = FCompanyId;
    // The pattern is checked against the period for a new series, or when one of the two changes.
    // A stored series whose pair would not pass can therefore still be renamed or switched off.
    bool checkPeriod = ASeries.Id == 0;
    if (ASeries.Id != 0) {
        const TInvoiceSeries stored = RequireSeries(ASeries.Id);
        const bool numberingChanges = stored.Pattern != ASeries.Pattern || stored.Period != ASeries.Period;
        // The database is asked about numbered invoices only when kind, pattern or period really
        // changes. Symbol, name, default mark and activity stay editable after numbers have been
        // given.
        if ((numberingChanges || stored.Kind != ASeries.Kind) && HasNumberedInvoices(ASeries.Id))
            throw EInvoiceError(Format(QStringLiteral("Seria %s ma już faktury z numerami - nie można zmienić jej rodzaju, wzorca ani "
                                                      "okresu numeracji (numery mogłyby się powtórzyć). Dodaj nową serię."),
                                       stored.Symbol));
        checkPeriod = numberingChanges;
    }
    if (checkPeriod && !ValidatePatternForPeriod(ASeries.Pattern, ASeries.Period, error))
        throw EInvoiceError(error);
    int id = ASeries.Id;
    RunInTransaction([&] {
        const TDateTime now = Now();
        // One setter serves three statements, each of which names just some of these parameters.
        // The UPDATE of the series does not name data_utworzenia, so the creation date survives an
        // edit.
        const auto setValues = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), FCompanyId);
            SetParamText(Q, QStringLiteral("rodzaj_faktury"), InvoiceKindCode(ASeries.Kind));
            SetParamText(Q, QStringLiteral("symbol"), symbol);
            SetParamText(Q, QStringLiteral("nazwa"), ASeries.Name);
            SetParamText(Q, QStringLiteral("wzorzec"), ASeries.Pattern);
            SetParamInt(Q, QStringLiteral("okres_numeracji"), NumberingPeriodToDb(ASeries.Period));
            SetParamBool(Q, QStringLiteral("domyslna"), ASeries.IsDefault);
            SetParamBool(Q, QStringLiteral("aktywna"), ASeries.Active);
            SetParamDateTime(Q, QStringLiteral("data_utworzenia"), now);
            SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), now);
            SetParamInt(Q, QStringLiteral("id"), id);
        };
        // Takes the mark from the other series of this kind first, so the kind has one default.
        // For a new series id is still 0, so the condition id <> 0 clears them all. Being in the
        // same transaction, this is undone if the save fails, and the kind does not lose its
        // default.
        if (ASeries.IsDefault) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_seria SET domyslna = 0 WHERE id_firma = :id_firma AND "
                                                    "rodzaj_faktury = :rodzaj_faktury AND id <> :id"));
            setValues(q);
            q.ExecSQL();
        }
        if (id != 0) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE faktura_seria SET rodzaj_faktury = :rodzaj_faktury, symbol = :symbol, "
                                                    "nazwa = :nazwa, wzorzec = :wzorzec, okres_numeracji = :okres_numeracji, "
                                                    "domyslna = :domyslna, aktywna = :aktywna, data_modyfikacji = :data_modyfikacji "
                                                    "WHERE id = :id AND id_firma = :id_firma"));
            setValues(q);
            q.ExecSQL();
        } else {
            id = Insert(QStringLiteral("faktura_seria"),
                        {QStringLiteral("id_firma"), QStringLiteral("rodzaj_faktury"), QStringLiteral("symbol"), QStringLiteral("nazwa"),
                         QStringLiteral("wzorzec"), QStringLiteral("okres_numeracji"), QStringLiteral("domyslna"),
                         QStringLiteral("aktywna"), QStringLiteral("data_utworzenia"), QStringLiteral("data_modyfikacji")},
                        setValues, false, true);
        }
    });
    // Set after the transaction has ended, so a failed insert does not leave the caller with an id
    // that was not stored.
    ASeries.Id = id;
}

void TInvoiceRepository::EnsureDefaultSeries()
{
    // Can be repeated: a kind that has a series is skipped, so a second run adds nothing. The list
    // is read once, before the loop, which is enough because the three kinds differ.
    RunInTransaction([&] {
        const TInvoiceSeriesList all = GetSeries(false);
        for (TInvoiceKind kind : {TInvoiceKind::ikVat, TInvoiceKind::ikCorrection, TInvoiceKind::ikAdvance}) {
            // A series that is inactive or not the default counts as present too, so one the user
            // has switched off is not replaced by a new one.
            const bool present =
                std::any_of(all.begin(), all.end(), [kind](const TInvoiceSeries& AItem) { return AItem.Kind == kind; });
            if (present)
                continue;
            // The symbol opens the pattern as well: the VAT series gets "FV/{NR}/{MM}/{RRRR}".
            // Numbers start again each month, and with month and year in the pattern the same
            // counter value still gives a different number.
            const QString symbol = kind == TInvoiceKind::ikVat ? QStringLiteral("FV") : InvoiceKindCode(kind);
            TInvoiceSeries s = NewInvoiceSeries(FCompanyId, kind, symbol, InvoiceKindName(kind),
                                                Format(QStringLiteral("%s/{NR}/{MM}/{RRRR}"), symbol), TNumberingPeriod::npMonthly);
            s.IsDefault = true;
            s.Active = true;
            SaveSeriesUnchecked(s);
        }
    });
}

bool TInvoiceRepository::FindDefaultSeries(TInvoiceKind AKind, TInvoiceSeries& ASeries)
{
    const TInvoiceSeriesList active = GetSeries(true);
    // The invoice's own kind is tried first and the related kind after it, so an unmarked series
    // of the own kind wins over the default of the other. The fallbacks are kinds for which
    // EnsureDefaultSeries creates a series.
    QList<TInvoiceKind> candidates{AKind};
    if (AKind == TInvoiceKind::ikSettlement || AKind == TInvoiceKind::ikSimplified)
        candidates << TInvoiceKind::ikVat;
    else if (AKind == TInvoiceKind::ikAdvanceCorrection || AKind == TInvoiceKind::ikSettlementCorrection)
        candidates << TInvoiceKind::ikCorrection;
    for (TInvoiceKind kind : candidates) {
        // Points into the list read above, which must stay unchanged until the series has been
        // copied out.
        const TInvoiceSeries* first = nullptr;
        for (const TInvoiceSeries& s : active) {
            if (s.Kind != kind)
                continue;
            // The marked series ends the search at once. With series A, B and C and the mark on B
            // the result is B; with no mark it is A, the first by symbol.
            if (s.IsDefault) {
                ASeries = s;
                return true;
            }
            if (!first)
                first = &s;
        }
        if (first) {
            ASeries = *first;
            return true;
        }
    }
    return false;
}

TInvoiceSeriesList TInvoiceRepository::SeriesChoices(TInvoiceKind AKind)
{
    TInvoiceSeries def;
    // Without a default or fallback series there is nothing to offer, and the list is empty.
    // Otherwise the first entry is the one to suggest.
    if (!FindDefaultSeries(AKind, def))
        return {};
    TInvoiceSeriesList r{def};
    // The default is skipped because it already heads the list.
    for (const TInvoiceSeries& s : GetSeries(true))
        if (s.Id != def.Id && s.ServesKind(AKind))
            r.append(s);
    return r;
}

TInvoiceSeriesProducts TInvoiceRepository::SeriesProducts(int ASeriesId)
{
    if (!TableExists(*FConnection, QStringLiteral("faktura_seria_towar")))
        return {};
    // The product register may be missing from a database. The ids of the assigned products are
    // then read alone, and Code and Name stay empty. With the register present, the LEFT JOIN
    // still keeps an assignment whose product no longer exists.
    const bool withProducts = TableExists(*FConnection, QStringLiteral("towar"));
    const QString sql = withProducts
        ? QStringLiteral("SELECT st.id_faktura_seria, st.id_towar, t.kod, t.nazwa FROM faktura_seria_towar st "
                         "JOIN faktura_seria s ON s.id = st.id_faktura_seria LEFT JOIN towar t ON t.id = st.id_towar "
                         "WHERE s.id_firma = :id_firma AND st.id_faktura_seria = :id_faktura_seria ORDER BY t.kod, t.nazwa, st.id_towar")
        : QStringLiteral("SELECT st.id_faktura_seria, st.id_towar FROM faktura_seria_towar st "
                         "JOIN faktura_seria s ON s.id = st.id_faktura_seria "
                         "WHERE s.id_firma = :id_firma AND st.id_faktura_seria = :id_faktura_seria ORDER BY st.id_towar");
    TDbQuery q(*FConnection, sql);
    const TDbRow qRow(q);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id_faktura_seria"), ASeriesId);
    TInvoiceSeriesProducts r;
    for (q.Open(); !q.Eof(); q.Next()) {
        TInvoiceSeriesProduct p;
        p.SeriesId = qRow.Int("id_faktura_seria");
        p.ProductId = qRow.Int("id_towar");
        if (withProducts) {
            p.Code = qRow.Text("kod");
            p.Name = qRow.Text("nazwa");
        }
        r.append(p);
    }
    return r;
}

void TInvoiceRepository::AssignProduct(int ASeriesId, int AProductId)
{
    RequireSettingsRight();
    if (AProductId < 1)
        throw EInvoiceError(QStringLiteral("Wybierz towar albo usługę z kartoteki."));
    // The kind comes from the stored series, and a series of another company is refused before
    // anything is deleted.
    const TInvoiceSeries series = RequireSeries(ASeriesId);
    RunInTransaction([&] {
        // Within a kind a product belongs to one series of the company, so its earlier assignment
        // goes first. Moving product 5 from one VAT series to another deletes the old row, while
        // its row in a correction series stays. Assigning it to the same series again leaves one
        // row, not two.
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM faktura_seria_towar WHERE id_towar = :id_towar AND id_faktura_seria IN "
                                                  "(SELECT id FROM faktura_seria WHERE id_firma = :id_firma AND "
                                                  "rodzaj_faktury = :rodzaj_faktury)"));
        SetParamInt(del, QStringLiteral("id_towar"), AProductId);
        SetParamInt(del, QStringLiteral("id_firma"), FCompanyId);
        SetParamText(del, QStringLiteral("rodzaj_faktury"), InvoiceKindCode(series.Kind));
        del.ExecSQL();
        Insert(QStringLiteral("faktura_seria_towar"), {QStringLiteral("id_faktura_seria"), QStringLiteral("id_towar")},
               [&](TDbQuery& Q) {
                   SetParamInt(Q, QStringLiteral("id_faktura_seria"), ASeriesId);
                   SetParamInt(Q, QStringLiteral("id_towar"), AProductId);
               },
               false, false);
    });
}

void TInvoiceRepository::UnassignProduct(int ASeriesId, int AProductId)
{
    RequireSettingsRight();
    // The DELETE below has no condition on the company, so this check has to come first. A product
    // that was not assigned is no error; nothing is deleted then.
    RequireSeries(ASeriesId);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM faktura_seria_towar WHERE id_faktura_seria = :id_faktura_seria AND "
                                            "id_towar = :id_towar"));
    SetParamInt(q, QStringLiteral("id_faktura_seria"), ASeriesId);
    SetParamInt(q, QStringLiteral("id_towar"), AProductId);
    q.ExecSQL();
}

TInvoiceSeriesList TInvoiceRepository::ProductSeries(const QList<int>& AProductIds, TInvoiceKind AKind)
{
    QStringList ids;
    for (int id : AProductIds)
        if (id > 0)
            ids << QString::number(id);
    // An empty IN list would not be valid SQL, so the method leaves before building it. Ids below
    // 1 have been dropped: {12, 0, 7} becomes "12, 7", and {0} ends here.
    if (ids.isEmpty() || !TableExists(*FConnection, QStringLiteral("faktura_seria_towar")))
        return {};
    // The ids are validated numbers, so they may stand in the text of the statement.
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT st.id_faktura_seria FROM faktura_seria_towar st JOIN faktura_seria s "
                                            "ON s.id = st.id_faktura_seria WHERE s.id_firma = :id_firma AND s.aktywna = 1 AND "
                                            "st.id_towar IN (")
                                 + ids.join(QStringLiteral(", ")) + u')');
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    // One matching product is enough for a series to be found. The ids are then matched against
    // GetSeries, which keeps the order by symbol and lets ServesKind decide about the kind.
    QSet<int> found;
    for (q.Open(); !q.Eof(); q.Next())
        found.insert(q.Fields(0).AsInteger());
    TInvoiceSeriesList r;
    for (const TInvoiceSeries& s : GetSeries(true))
        if (found.contains(s.Id) && s.ServesKind(AKind))
            r.append(s);
    return r;
}

TInvoiceSeriesProducts TInvoiceRepository::ProductChoices()
{
    TInvoiceSeriesProducts r;
    if (!TableExists(*FConnection, QStringLiteral("towar")))
        return r;
    // The product register is read whole, with no condition on the company. SeriesId is not
    // filled, as these are candidates and not assignments.
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, kod, nazwa FROM towar ORDER BY kod, nazwa, id"));
    const TDbRow qRow(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TInvoiceSeriesProduct p;
        p.ProductId = qRow.Int("id");
        p.Code = qRow.Text("kod");
        p.Name = qRow.Text("nazwa");
        r.append(p);
    }
    return r;
}

// Reading, raising and inserting a counter all take the key from here, so they meet in the same
// row. The date is reduced to its period by PeriodKey: two dates of one period must give the same
// three values.
void TInvoiceRepository::SetCounterKey(TDbQuery& AQuery, const TInvoiceSeries& ASeries, TDateTime ADate) const
{
    int y = 0, m = 0, d = 0;
    ASeries.PeriodKey(ADate, y, m, d);
    SetParamInt(AQuery, QStringLiteral("id_faktura_seria"), ASeries.Id);
    SetParamInt(AQuery, QStringLiteral("rok"), y);
    SetParamInt(AQuery, QStringLiteral("miesiac"), m);
    SetParamInt(AQuery, QStringLiteral("dzien"), d);
}

void TInvoiceRepository::InsertCounter(const TInvoiceSeries& ASeries, TDateTime ADate, int ALastNumber)
{
    // The counters have no working twins: always the table itself, whatever the mode.
    Insert(QStringLiteral("faktura_seria_licznik"),
           {QStringLiteral("id_faktura_seria"), QStringLiteral("rok"), QStringLiteral("miesiac"), QStringLiteral("dzien"),
            QStringLiteral("ostatni_numer")},
           [&](TDbQuery& Q) {
               SetCounterKey(Q, ASeries, ADate);
               SetParamInt(Q, QStringLiteral("ostatni_numer"), ALastNumber);
           },
           false, false);
}

// Run it in the transaction that saves the invoice: if that one is rolled back, the counter goes
// back too and the number leaves no gap. ANumberInSeries gets the bare number, the result the
// formatted text.
QString TInvoiceRepository::NextNumber(const TInvoiceSeries& ASeries, TDateTime ADate, int& ANumberInSeries)
{
    QString number;
    RunInTransaction([&] {
        for (int attempt = 1;; ++attempt) {
            // The UPDATE locks the counter row until the transaction ends, so another workstation waits
            // for this number to be committed or given back.
            TDbQuery up(*FConnection, QStringLiteral("UPDATE faktura_seria_licznik SET ostatni_numer = ostatni_numer + 1") + kCounterKey);
            SetCounterKey(up, ASeries, ADate);
            up.ExecSQL();
            // No row changed means that the period has no counter yet, so one has to be created.
            if (up.RowsAffected() > 0)
                break;
            // The new counter starts at 1, the number being given now. If the insert fails the
            // first time, the loop returns to the UPDATE, which then finds the row made elsewhere;
            // a second failure is a real error and is passed on.
            try {
                InsertCounter(ASeries, ADate, 1);
                break;
            } catch (const EDatabaseError&) {
                // Another workstation created the period's row first: its UPDATE is tried once more.
                if (attempt >= 2)
                    throw;
            }
        }
        // Read back inside the same transaction, while the row is still held, so it is the number
        // just taken. A counter at 14 is raised to 15 and 15 is read. After the transaction
        // another workstation could already have moved it.
        ANumberInSeries = GetLastNumber(ASeries, ADate);
        number = FormatInvoiceNumber(ASeries.Pattern, ANumberInSeries, ADate);
    });
    return number;
}

int TInvoiceRepository::GetLastNumber(const TInvoiceSeries& ASeries, TDateTime ADate)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT ostatni_numer FROM faktura_seria_licznik") + kCounterKey);
    SetCounterKey(q, ASeries, ADate);
    q.Open();
    // A period without a counter row has given no number yet, hence 0.
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

int TInvoiceRepository::HighestNumber(const TInvoiceSeries& ASeries, TDateTime ADate)
{
    TDateTime from = 0, to = 0;
    QString sql = QStringLiteral("SELECT MAX(numer_w_serii) FROM faktura WHERE id_firma = :id_firma AND "
                                 "id_faktura_seria = :id_faktura_seria AND numer_w_serii IS NOT NULL");
    // For a series whose period has no bounds PeriodRange gives false, and the invoices of the
    // series are then searched without regard to date. The end of the range is exclusive, in line
    // with the < in the condition.
    const bool bounded = ASeries.PeriodRange(ADate, from, to);
    if (bounded)
        sql += QStringLiteral(" AND data_wystawienia >= :data_od AND data_wystawienia < :data_do");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id_faktura_seria"), ASeries.Id);
    if (bounded) {
        SetParamDateTime(q, QStringLiteral("data_od"), from);
        SetParamDateTime(q, QStringLiteral("data_do"), to);
    }
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

bool TInvoiceRepository::HasNumberedInvoices(int ASeriesId)
{
    // Looks at the whole history of the series, whatever the period or the state of the invoice.
    // COUNT gives a row even when nothing matches, so the end of the data is not checked.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM faktura WHERE id_firma = :id_firma AND "
                                            "id_faktura_seria = :id_faktura_seria AND numer_w_serii IS NOT NULL"));
    SetParamInt(q, QStringLiteral("id_firma"), FCompanyId);
    SetParamInt(q, QStringLiteral("id_faktura_seria"), ASeriesId);
    q.Open();
    return q.Fields(0).AsInt64() > 0;
}

void TInvoiceRepository::SetLastNumber(const TInvoiceSeries& ASeries, TDateTime ADate, int ANumber)
{
    RequireSettingsRight();
    if (ANumber < 0)
        throw EInvoiceError(QStringLiteral("Ostatni numer serii nie może być ujemny."));
    // Just the id is taken from the caller. The period that picks the counter row comes from the
    // stored series, so an edited but unsaved one cannot lead to the wrong counter.
    const TInvoiceSeries series = RequireSeries(ASeries.Id);
    RunInTransaction([&] {
        // Looked up inside the transaction that writes the counter. With 14 as the highest number,
        // 14 and 20 are accepted and the next invoice gets 15 or 21; 10 is refused, because the
        // next would be 11 and numbers could repeat.
        const int highest = HighestNumber(series, ADate);
        if (ANumber < highest)
            throw EInvoiceError(Format(QStringLiteral("Seria %s ma już w okresie %s fakturę z numerem %d nadanym w programie - ostatni "
                                                      "numer nie może być niższy."),
                                       series.Symbol, series.PeriodText(ADate), highest));
        TDbQuery up(*FConnection, QStringLiteral("UPDATE faktura_seria_licznik SET ostatni_numer = :ostatni_numer") + kCounterKey);
        SetCounterKey(up, series, ADate);
        SetParamInt(up, QStringLiteral("ostatni_numer"), ANumber);
        up.ExecSQL();
        // A period in which no number has been given has no row to update, so one is created with
        // the number asked for. The next invoice then gets the number after it.
        if (up.RowsAffected() == 0)
            InsertCounter(series, ADate, ANumber);
    });
}
