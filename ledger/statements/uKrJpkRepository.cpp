#include "ledger/statements/uKrJpkRepository.h"

#include "db/uDbMigrations.h"

namespace {

const QString KrJpkModule = QStringLiteral("VerbilJpk");

TKrJpkTableInfo KrJpkTable()
{
    TKrJpkTableInfo t;
    t.Table = QStringLiteral("kr_jpk");
    t.Module = KrJpkModule;
    t.CorrectedColumn = QStringLiteral("id_kr_jpk_korygowany");
    t.CountColumn = QStringLiteral("liczba_dokumentow");
    t.EntryColumn = QStringLiteral("liczba_zapisow");
    t.DebitColumn = QStringLiteral("suma_wn");
    t.CreditColumn = QStringLiteral("suma_ma");
    t.HasStructureColumn = true;
    t.Structure = QStringLiteral("JPK_KR_PD");
    t.NotFoundMessage = QStringLiteral("Nie znaleziono pliku JPK (id %d).");
    t.ConflictMessage = QString::fromUtf8("Plik JPK zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    return t;
}

} // namespace

void CreateKrJpkTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString memo = DbTextType(C);
    const QString money = QStringLiteral("DECIMAL(18,2)");
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_jpk"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("struktura"), DbVarCharType(C, 20), true)
            + DbColumn(QStringLiteral("wersja_schematu"), DbVarCharType(C, 40), false)
            + DbColumn(QStringLiteral("cel"), small, true, QStringLiteral("1")) + DbColumn(QStringLiteral("id_kr_jpk_korygowany"), integer, false)
            + DbColumn(QStringLiteral("data_od"), date, true) + DbColumn(QStringLiteral("data_do"), date, true)
            + DbColumn(QStringLiteral("plik"), DbVarCharType(C, 200), false) + DbColumn(QStringLiteral("xml"), memo, false)
            + DbColumn(QStringLiteral("skrot"), DbVarCharType(C, 100), false) + DbColumn(QStringLiteral("dane"), memo, false)
            + DbColumn(QStringLiteral("liczba_dokumentow"), integer, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("liczba_zapisow"), integer, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("suma_wn"), money, true, QStringLiteral("0")) + DbColumn(QStringLiteral("suma_ma"), money, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("numer_referencyjny"), DbVarCharType(C, 100), false)
            + DbColumn(QStringLiteral("data_wysylki"), date, false) + DbColumn(QStringLiteral("upo"), memo, false)
            + DbColumn(QStringLiteral("komunikat"), DbVarCharType(C, 1000), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_jpk_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_jpk_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_jpk_korygowany FOREIGN KEY (id_kr_jpk_korygowany) REFERENCES kr_jpk (id)"),
         QStringLiteral("CONSTRAINT ck_kr_jpk_cel CHECK (cel IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_jpk_stan CHECK (stan BETWEEN 1 AND 4)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_jpk_rok ON kr_jpk (id_kr_rok)"));
}

void UpdateKrJpkTablesV2(TDbConnection& C) { AddKrJpkSendColumns(C, QStringLiteral("kr_jpk")); }

bool RegisterKrJpkModule()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrJpkModule)) {
        m.AddProc(KrJpkModule, 1, QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - pliki roku (XML, sumy kontrolne, wysyłka, UPO)"),
                  CreateKrJpkTablesV1);
        m.AddProc(KrJpkModule, 2, QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - wysyłka (bramka, sposób podpisu, kod i data stanu)"),
                  UpdateKrJpkTablesV2);
    }
    return true;
}

TKrJpkRepository::TKrJpkRepository(TKrRepository* ABooks)
    : TKrJpkFileStore(ABooks, KrJpkTable(), QString::fromUtf8("Repozytorium JPK wymaga repozytorium ksiąg."))
{
}

void TKrJpkRepository::RegisterMigrations() { RegisterKrJpkModule(); }
