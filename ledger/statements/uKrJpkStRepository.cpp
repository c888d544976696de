#include "ledger/statements/uKrJpkStRepository.h"

#include "db/uDbMigrations.h"

namespace {

const QString KrJpkStModule = QStringLiteral("VerbilJpkSt");

TKrJpkTableInfo KrJpkStTable()
{
    TKrJpkTableInfo t;
    t.Table = QStringLiteral("kr_jpk_st");
    t.Module = KrJpkStModule;
    t.CorrectedColumn = QStringLiteral("id_kr_jpk_st_korygowany");
    t.CountColumn = QStringLiteral("liczba_srodkow");
    t.DebitColumn = QStringLiteral("suma_amortyzacji_podatkowej");
    t.CreditColumn = QStringLiteral("suma_amortyzacji_bilansowej");
    t.HasStructureColumn = false;
    t.Structure = QStringLiteral("JPK_ST_KR");
    t.RequireBooks = true;
    t.NotFoundMessage = QStringLiteral("Nie znaleziono pliku JPK_ST_KR (id %d).");
    t.ConflictMessage = QString::fromUtf8("Plik JPK_ST_KR zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    return t;
}

} // namespace

void CreateKrJpkStTablesV1(TDbConnection& C)
{
    const QString small = DbSmallIntType(C);
    const QString integer = DbIntegerType(C);
    const QString date = DbDateTimeType(C);
    const QString memo = DbTextType(C);
    const QString money = QStringLiteral("DECIMAL(18,2)");
    C.ExecSQL(DbCreateTable(
        C, QStringLiteral("kr_jpk_st"),
        DbColumn(QStringLiteral("id_firma"), integer, true) + DbColumn(QStringLiteral("id_kr_rok"), integer, true)
            + DbColumn(QStringLiteral("wersja_schematu"), DbVarCharType(C, 40), false)
            + DbColumn(QStringLiteral("cel"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("id_kr_jpk_st_korygowany"), integer, false) + DbColumn(QStringLiteral("data_od"), date, true)
            + DbColumn(QStringLiteral("data_do"), date, true) + DbColumn(QStringLiteral("plik"), DbVarCharType(C, 200), false)
            + DbColumn(QStringLiteral("xml"), memo, false) + DbColumn(QStringLiteral("skrot"), DbVarCharType(C, 100), false)
            + DbColumn(QStringLiteral("dane"), memo, false) + DbColumn(QStringLiteral("liczba_srodkow"), integer, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("suma_amortyzacji_podatkowej"), money, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("suma_amortyzacji_bilansowej"), money, true, QStringLiteral("0"))
            + DbColumn(QStringLiteral("stan"), small, true, QStringLiteral("1"))
            + DbColumn(QStringLiteral("numer_referencyjny"), DbVarCharType(C, 100), false)
            + DbColumn(QStringLiteral("data_wysylki"), date, false) + DbColumn(QStringLiteral("upo"), memo, false)
            + DbColumn(QStringLiteral("komunikat"), DbVarCharType(C, 1000), false),
        true,
        {QStringLiteral("CONSTRAINT fk_kr_jpk_st_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
         QStringLiteral("CONSTRAINT fk_kr_jpk_st_rok FOREIGN KEY (id_kr_rok) REFERENCES kr_rok (id)"),
         QStringLiteral("CONSTRAINT fk_kr_jpk_st_korygowany FOREIGN KEY (id_kr_jpk_st_korygowany) REFERENCES kr_jpk_st (id)"),
         QStringLiteral("CONSTRAINT ck_kr_jpk_st_cel CHECK (cel IN (1, 2))"),
         QStringLiteral("CONSTRAINT ck_kr_jpk_st_stan CHECK (stan BETWEEN 1 AND 4)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kr_jpk_st_rok ON kr_jpk_st (id_kr_rok)"));
}

void UpdateKrJpkStTablesV2(TDbConnection& C) { AddKrJpkSendColumns(C, QStringLiteral("kr_jpk_st")); }

bool RegisterKrJpkStMigrations()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    if (!m.HasModule(KrJpkStModule)) {
        m.AddProc(KrJpkStModule, 1,
                  QString::fromUtf8("Księgi rachunkowe: JPK_ST_KR - pliki roku (XML, liczba środków, sumy odpisów, wysyłka, UPO)"),
                  CreateKrJpkStTablesV1);
        m.AddProc(KrJpkStModule, 2, QString::fromUtf8("Księgi rachunkowe: JPK_ST_KR - wysyłka (bramka, sposób podpisu, kod i data stanu)"),
                  UpdateKrJpkStTablesV2);
    }
    return true;
}

TKrJpkStRepository::TKrJpkStRepository(TKrRepository* ABooks)
    : TKrJpkFileStore(ABooks, KrJpkStTable(), QString::fromUtf8("Repozytorium JPK_ST_KR wymaga repozytorium ksiąg."))
{
}

void TKrJpkStRepository::RegisterMigrations() { RegisterKrJpkStMigrations(); }
