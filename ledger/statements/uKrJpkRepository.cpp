/*
 * Binds the general JPK file store to the tables of the JPK_KR_PD file and registers the migration
 * steps that create them. One descriptor, KrJpkTable, feeds both sides: the constructor hands it
 * to TKrJpkFileStore, and steps 1, 3 and 4 create their tables from it, so the store and the
 * schema agree on the names.
 */
#include "ledger/statements/uKrJpkRepository.h"

#include "db/uDbMigrations.h"

namespace {

const QString KrJpkModule = QStringLiteral("VerbilJpk");

// A name changed here changes what steps 1, 3 and 4 create in a new book, but not the tables of a
// book that has already run them; such a change needs a further step.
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
    t.ContentTable = QStringLiteral("kr_jpk_plik");
    t.ChunkTable = QStringLiteral("kr_jpk_plik_czesc");
    t.NotFoundMessage = QStringLiteral("Nie znaleziono pliku JPK (id %d).");
    t.ConflictMessage = QString::fromUtf8("Plik JPK zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    return t;
}

} // namespace

void CreateKrJpkTablesV1(TDbConnection& C) { CreateKrJpkFileTable(C, KrJpkTable()); }

// Takes the table name directly, so the literal has to stay equal to Table in KrJpkTable.
void UpdateKrJpkTablesV2(TDbConnection& C) { AddKrJpkSendColumns(C, QStringLiteral("kr_jpk")); }

void UpdateKrJpkTablesV3(TDbConnection& C) { CreateKrJpkContentTable(C, KrJpkTable()); }

void UpdateKrJpkTablesV4(TDbConnection& C) { CreateKrJpkChunkTable(C, KrJpkTable()); }

bool RegisterKrJpkModule()
{
    RegisterKrMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Makes a repeated call add nothing; the four steps are added together, so one test covers
    // them all.
    if (!m.HasModule(KrJpkModule)) {
        m.AddProc(KrJpkModule, 1, QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - pliki roku (XML, sumy kontrolne, wysyłka, UPO)"),
                  CreateKrJpkTablesV1);
        m.AddProc(KrJpkModule, 2, QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - wysyłka (bramka, sposób podpisu, kod i data stanu)"),
                  UpdateKrJpkTablesV2);
        m.AddProc(KrJpkModule, 3, QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - treść pliku roku zapisywana strumieniowo"),
                  UpdateKrJpkTablesV3);
        m.AddProc(KrJpkModule, 4, QString::fromUtf8("Księgi rachunkowe: JPK_KR_PD - treść pliku roku zapisywana częściami w trakcie tworzenia"),
                  UpdateKrJpkTablesV4);
    }
    return true;
}

TKrJpkRepository::TKrJpkRepository(TKrRepository* ABooks)
    : TKrJpkFileStore(ABooks, KrJpkTable(), QString::fromUtf8("Repozytorium JPK wymaga repozytorium ksiąg."))
{
}

void TKrJpkRepository::RegisterMigrations() { RegisterKrJpkModule(); }
