#include "ledger/core/uKrRepository.h"

#include "db/uDbMigrations.h"
#include "platform/rtl/Format.h"

namespace {

const QString KrModule = QStringLiteral("VerbilRachunkowe");

QList<TKrRepository::TUsageCheckItem>& KrAccountChecks()
{
    static QList<TKrRepository::TUsageCheckItem> list;
    return list;
}

QList<TKrRepository::TUsageCheckItem>& KrYearChecks()
{
    static QList<TKrRepository::TUsageCheckItem> list;
    return list;
}

QList<TKrRepository::TYearHandlerItem>& KrYearHandlerList()
{
    static QList<TKrRepository::TYearHandlerItem> list;
    return list;
}

template <typename Item>
void KrRemoveNamed(QList<Item>& AList, const QString& AName)
{
    AList.removeIf([&](const Item& AItem) { return AItem.Name.compare(AName, Qt::CaseInsensitive) == 0; });
}

void KrAddUsageCheck(QList<TKrRepository::TUsageCheckItem>& AList, const QString& AName, TKrUsageCheck ACheck)
{
    if (!ACheck)
        throw EArgumentNilException(QString::fromUtf8("Nie podano sprawdzenia użycia %1.").arg(AName));
    KrRemoveNamed(AList, AName);
    AList.append({AName, std::move(ACheck)});
}

// One column of a CREATE TABLE: "name type NOT NULL, ", "name type DEFAULT v NOT NULL, " or "name type, ".
QString KrColumn(const QString& AName, const QString& AType, bool ANotNull, const QString& ADefault = {})
{
    QString r = AName + u' ' + AType;
    if (!ADefault.isEmpty())
        r += QStringLiteral(" DEFAULT ") + ADefault + QStringLiteral(" NOT NULL, ");
    else if (ANotNull)
        r += QStringLiteral(" NOT NULL, ");
    else
        r += QStringLiteral(", ");
    return r;
}

QString KrAuditBlock(const TDbConnection& C)
{
    return QStringLiteral("utworzyl ") + DbVarCharType(C, 100) + QStringLiteral(", data_utworzenia ") + DbDateTimeType(C)
           + QStringLiteral(", zmienil ") + DbVarCharType(C, 100) + QStringLiteral(", ") + QStringLiteral("data_modyfikacji ")
           + DbDateTimeType(C) + QStringLiteral(", wersja ") + DbIntegerType(C) + QStringLiteral(" DEFAULT 0 NOT NULL, ");
}

QString KrCreateTable(const TDbConnection& C, const QString& ATable, const QString& AColumns, bool AAudit,
                      const QStringList& AConstraints)
{
    return QStringLiteral("CREATE TABLE ") + ATable + QStringLiteral(" (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
           + AColumns + (AAudit ? KrAuditBlock(C) : QString()) + AConstraints.join(QStringLiteral(", ")) + u')';
}

const QString KrAmountType = QStringLiteral("DECIMAL(18,2)");

} // namespace

TKrRepository::TKrRepository(TDbConnection* AConnection, TCompanyRepository* ACompanies)
    : FConnection(AConnection), FCompanies(ACompanies), FIsSqlServer(false)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium ksiąg wymaga połączenia z bazą."));
    if (!ACompanies)
        throw EArgumentNilException(QString::fromUtf8("Repozytorium ksiąg wymaga repozytorium firm."));
    FIsSqlServer = ::IsSqlServer(*AConnection);
}

void TKrRepository::InTransaction(const std::function<void()>& AProc)
{
    if (FConnection->InTransaction()) {
        AProc();
        return;
    }
    FConnection->StartTransaction();
    try {
        AProc();
    } catch (...) {
        try {
            FConnection->Rollback();
        } catch (...) {
            // The caller needs the error that stopped the action; a failed rollback ends the transaction anyway.
        }
        throw;
    }
    FConnection->Commit();
}

bool TKrRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("kr_konto")); }

void TKrRepository::CreateSchema()
{
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EKrError(e.Message());
    }
    RegisterKrMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, KrModule, error))
        throw EKrError(error);
}

void TKrRepository::RequireBooksCompany(qint32 ACompanyId)
{
    TCompany company;
    if (!FCompanies->FindById(ACompanyId, company))
        throw EKrError(Format(QStringLiteral("Nie znaleziono firmy (id %d)."), ACompanyId));
    if (company.Kind != TCompanyKind::ckBusiness)
        throw EKrError(QString::fromUtf8("Księgi rachunkowe można prowadzić tylko dla firmy z NIP-em."));
}

void TKrRepository::RegisterAccountUsageCheck(const QString& AName, TKrUsageCheck ACheck)
{
    KrAddUsageCheck(KrAccountChecks(), AName, std::move(ACheck));
}

void TKrRepository::UnregisterAccountUsageCheck(const QString& AName) { KrRemoveNamed(KrAccountChecks(), AName); }

void TKrRepository::RegisterYearUsageCheck(const QString& AName, TKrUsageCheck ACheck)
{
    KrAddUsageCheck(KrYearChecks(), AName, std::move(ACheck));
}

void TKrRepository::UnregisterYearUsageCheck(const QString& AName) { KrRemoveNamed(KrYearChecks(), AName); }

void TKrRepository::RegisterYearHandler(const QString& AName, TKrYearHandler AHandler)
{
    UnregisterYearHandler(AName);
    if (AHandler)
        KrYearHandlerList().append({AName, std::move(AHandler)});
}

void TKrRepository::UnregisterYearHandler(const QString& AName) { KrRemoveNamed(KrYearHandlerList(), AName); }

QList<TKrRepository::TUsageCheckItem> TKrRepository::AccountUsageChecks() { return KrAccountChecks(); }
QList<TKrRepository::TUsageCheckItem> TKrRepository::YearUsageChecks() { return KrYearChecks(); }
QList<TKrRepository::TYearHandlerItem> TKrRepository::YearHandlers() { return KrYearHandlerList(); }

QString TKrRepository::UsageOf(const QList<TUsageCheckItem>& AChecks, qint32 AId)
{
    for (const TUsageCheckItem& item : AChecks) {
        const QString usage = item.Check(*FConnection, AId);
        if (!usage.isEmpty())
            return usage;
    }
    return {};
}

void TKrRepository::NotifyYearHandlers(TKrYearEvent AEvent, const TKrYear& AYear, const QString& AUser)
{
    const QList<TYearHandlerItem> handlers = YearHandlers();
    for (const TYearHandlerItem& item : handlers)
        item.Handler(*this, AEvent, AYear, AUser);
}

std::unique_ptr<TDbQuery> TKrRepository::NewQuery(const QString& ASql) const
{
    return std::make_unique<TDbQuery>(*FConnection, ASql);
}

QString TKrRepository::InsertStatement(const QString& ATable, const QString& AColumns, const QString& AValues) const
{
    if (FIsSqlServer)
        return QStringLiteral("INSERT INTO ") + ATable + QStringLiteral(" (") + AColumns
               + QStringLiteral(") OUTPUT INSERTED.id VALUES (") + AValues + u')';
    return QStringLiteral("INSERT INTO ") + ATable + QStringLiteral(" (") + AColumns + QStringLiteral(") VALUES (") + AValues + u')';
}

qint32 TKrRepository::ExecuteInsert(TDbQuery& AQuery) const
{
    if (FIsSqlServer) {
        AQuery.Open();
        const qint32 id = AQuery.Fields(0).AsInteger();
        AQuery.Close();
        return id;
    }
    AQuery.ExecSQL();
    AQuery.SetSQL(QStringLiteral("SELECT last_insert_rowid()"));
    AQuery.Open();
    const qint32 id = AQuery.Fields(0).AsInteger();
    AQuery.Close();
    return id;
}

TDateTime TKrRepository::CurrentTime() const { return FClock ? FClock() : Now(); }

Currency KrFieldAsCurrency(const TDbQuery& AQuery, const QString& AFieldName)
{
    const TDbField& f = AQuery.FieldByName(AFieldName);
    if (f.IsNull())
        return {};
    const bool isText = f.Value().typeId() == QMetaType::QString || f.DataType() == TFieldType::WideString
                        || f.DataType() == TFieldType::WideMemo;
    if (!isText)
        return f.AsCurrency();
    // Stored text is always written with "." as the separator, so the user's format settings never apply.
    const QString text = f.Value().toString().trimmed();
    const double value = StrToFloat(text, TFormatSettings::Invariant());
    Currency exact;
    if (!text.contains(u',') && Currency::TryFromString(text, exact))
        return exact;
    return Currency::FromDouble(value);
}

qint32 KrFieldAsInteger(const TDbQuery& AQuery, const QString& AFieldName)
{
    const TDbField& f = AQuery.FieldByName(AFieldName);
    return f.IsNull() ? 0 : f.AsInteger();
}

TDateTime KrFieldAsDateTime(const TDbQuery& AQuery, const QString& AFieldName)
{
    const TDbField& f = AQuery.FieldByName(AFieldName);
    return f.IsNull() ? 0 : f.AsDateTime();
}

void CreateKrTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    auto text = [&](int ALength) { return DbVarCharType(C, ALength); };

    C.ExecSQL(KrCreateTable(C, QStringLiteral("kr_firma"),
                            KrColumn(QStringLiteral("id_firma"), integer, true)
                                + KrColumn(QStringLiteral("forma_prawna"), small, true, QStringLiteral("0"))
                                + KrColumn(QStringLiteral("krs"), text(10), false)
                                + KrColumn(QStringLiteral("kapital_zakladowy"), KrAmountType, true, QStringLiteral("0")),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_firma_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_firma_firma UNIQUE (id_firma)"),
                             QStringLiteral("CONSTRAINT ck_kr_firma_forma CHECK (forma_prawna BETWEEN 0 AND 50)"),
                             QStringLiteral("CONSTRAINT ck_kr_firma_kapital CHECK (kapital_zakladowy >= 0)")}));

    C.ExecSQL(KrCreateTable(C, QStringLiteral("kr_osoba"),
                            KrColumn(QStringLiteral("id_firma"), integer, true) + KrColumn(QStringLiteral("imie"), text(60), true)
                                + KrColumn(QStringLiteral("nazwisko"), text(100), true)
                                + KrColumn(QStringLiteral("funkcja"), small, true) + KrColumn(QStringLiteral("data_od"), date, false)
                                + KrColumn(QStringLiteral("data_do"), date, false),
                            true,
                            {QStringLiteral("CONSTRAINT fk_kr_osoba_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT ck_kr_osoba_funkcja CHECK (funkcja BETWEEN 1 AND 20)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_osoba_firma ON kr_osoba (id_firma)"));

    C.ExecSQL(KrCreateTable(
        C, QStringLiteral("kr_rok"),
        KrColumn(QStringLiteral("id_firma"), integer, true) + KrColumn(QStringLiteral("nazwa"), text(20), false)
            + KrColumn(QStringLiteral("data_od"), date, true) + KrColumn(QStringLiteral("data_do"), date, true)
            + KrColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + KrColumn(QStringLiteral("typ_jednostki"), small, true, QStringLiteral("2"))
            + KrColumn(QStringLiteral("wariant_rzis"), small, true, QStringLiteral("1"))
            + KrColumn(QStringLiteral("wariant_kosztow"), small, true, QStringLiteral("1"))
            + KrColumn(QStringLiteral("metoda_roznic_kursowych"), small, true, QStringLiteral("1"))
            + KrColumn(QStringLiteral("w_tysiacach"), small, true, QStringLiteral("0"))
            + KrColumn(QStringLiteral("id_kr_rok_poprzedni"), integer, false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_rok_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_rok_poprzedni FOREIGN KEY (id_kr_rok_poprzedni) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT uq_kr_rok_data_od UNIQUE (id_firma, data_od)"),
         QStringLiteral("CONSTRAINT ck_kr_rok_daty CHECK (data_do > data_od)"),
         QStringLiteral("CONSTRAINT ck_kr_rok_stan CHECK (stan IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_rok_w_tysiacach CHECK (w_tysiacach IN (0, 1))")}));

    C.ExecSQL(KrCreateTable(C, QStringLiteral("kr_okres"),
                            KrColumn(QStringLiteral("id_kr_rok"), integer, true) + KrColumn(QStringLiteral("numer"), small, true)
                                + KrColumn(QStringLiteral("data_od"), date, true) + KrColumn(QStringLiteral("data_do"), date, true)
                                + KrColumn(QStringLiteral("zamkniety"), small, true, QStringLiteral("0"))
                                + KrColumn(QStringLiteral("zamknal"), text(100), false)
                                + KrColumn(QStringLiteral("data_zamkniecia"), date, false),
                            false,
                            {QStringLiteral("CONSTRAINT fk_kr_okres_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
                             QStringLiteral("CONSTRAINT uq_kr_okres_numer UNIQUE (id_kr_rok, numer)"),
                             QStringLiteral("CONSTRAINT ck_kr_okres_numer CHECK (numer BETWEEN 0 AND 99)"),
                             QStringLiteral("CONSTRAINT ck_kr_okres_zamkniety CHECK (zamkniety IN (0, 1))")}));

    C.ExecSQL(KrCreateTable(
        C, QStringLiteral("kr_konto"),
        KrColumn(QStringLiteral("id_firma"), integer, true) + KrColumn(QStringLiteral("id_kr_rok"), integer, true)
            + KrColumn(QStringLiteral("numer"), text(50), true) + KrColumn(QStringLiteral("nazwa"), text(200), true)
            + KrColumn(QStringLiteral("id_kr_konto_nadrzedne"), integer, false) + KrColumn(QStringLiteral("poziom"), small, true)
            + KrColumn(QStringLiteral("rodzaj"), small, true)
            + KrColumn(QStringLiteral("rozrachunkowe"), small, true, QStringLiteral("0"))
            + KrColumn(QStringLiteral("waluta"), text(3), false)
            + KrColumn(QStringLiteral("slownik"), small, true, QStringLiteral("0"))
            + KrColumn(QStringLiteral("id_obiektu"), integer, false) + KrColumn(QStringLiteral("znacznik_s12_1"), text(40), false)
            + KrColumn(QStringLiteral("znacznik_s12_2"), text(40), false)
            + KrColumn(QStringLiteral("znacznik_s12_3"), text(40), false)
            + KrColumn(QStringLiteral("kategoria_podatkowa"), small, true, QStringLiteral("0"))
            + KrColumn(QStringLiteral("zrodlo_przychodow"), small, true, QStringLiteral("0"))
            + KrColumn(QStringLiteral("aktywne"), small, true, QStringLiteral("1"))
            + KrColumn(QStringLiteral("opis"), text(500), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_konto_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_konto_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_konto_nadrzedne FOREIGN KEY (id_kr_konto_nadrzedne) REFERENCES kr_konto (id)"),
         QStringLiteral("CONSTRAINT uq_kr_konto_numer UNIQUE (id_kr_rok, numer)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_poziom CHECK (poziom BETWEEN 1 AND 6)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_rodzaj CHECK (rodzaj BETWEEN 1 AND 6)"),
         QStringLiteral("CONSTRAINT ck_kr_konto_rozrachunkowe CHECK (rozrachunkowe IN (0, 1))"),
         QStringLiteral("CONSTRAINT ck_kr_konto_aktywne CHECK (aktywne IN (0, 1))")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_konto_nadrzedne ON kr_konto (id_kr_konto_nadrzedne)"));
}

bool RegisterKrMigrations()
{
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (m.HasModule(KrModule))
        return true;
    m.AddProc(KrModule, 1, QString::fromUtf8("Księgi rachunkowe: dane spółki, osoby, lata obrotowe, okresy, plan kont"),
              CreateKrTablesV1);
    return true;
}
