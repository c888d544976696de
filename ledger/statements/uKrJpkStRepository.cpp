/*
 * Keeps JPK_ST_KR files in their own table by describing that table to the shared file store. The
 * one description serves both the creation of the table and the repository's constructor, so a
 * changed column name reaches both. Registration adds the two schema steps under one module name.
 */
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
    // The table holds a single kind of file, so its structure is named by the constant below and
    // not by a column.
    t.HasStructureColumn = false;
    t.Structure = QStringLiteral("JPK_ST_KR");
    t.RequireBooks = true;
    t.NotFoundMessage = QStringLiteral("Nie znaleziono pliku JPK_ST_KR (id %d).");
    t.ConflictMessage = QString::fromUtf8("Plik JPK_ST_KR zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    return t;
}

} // namespace

void CreateKrJpkStTablesV1(TDbConnection& C) { CreateKrJpkFileTable(C, KrJpkStTable()); }

void UpdateKrJpkStTablesV2(TDbConnection& C) { AddKrJpkSendColumns(C, QStringLiteral("kr_jpk_st")); }

bool RegisterKrJpkStMigrations()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // The test makes repeated calls harmless, since the steps are added only while the migrator
    // does not know the module.
    if (!m.HasModule(KrJpkStModule)) {
        m.AddProc(KrJpkStModule, 1,
                  QString::fromUtf8("Księgi rachunkowe: JPK_ST_KR - pliki roku (XML, liczba środków, sumy odpisów, wysyłka, UPO)"),
                  CreateKrJpkStTablesV1);
        // This step alters the table that step 1 creates, so it must keep the higher number.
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
