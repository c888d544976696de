// The KSeF inbox with many invoices: ApplySync of N found purchase invoices (metadata only) and ImportDownloaded
// of M downloaded FA(3) files (each a purchase to check with its file), each beside the sqlite3 shell inserting
// the same rows (the rows the run added, written out by the shell's insert mode) in one transaction; the import
// also beside xmllint --schema validating the same M files plus those inserts.
// Usage: bench_ksef_inbox [found=10000] [files=2000]

#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/testing/FixedSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/uKsefSettingsRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/register/uVatSettingsRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Has to equal the seller NIP written out in kBenchInvoice, so that the metadata and the file of
// an invoice name the same seller.
const QString kBenchSellerNip = QStringLiteral("9999999999");

// The ministry's FA(3) example; the bench makes each file its own by the invoice number.
const char* const kBenchInvoice = R"FA3(<?xml version="1.0" encoding="UTF-8"?>
<Faktura xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
xmlns="http://crd.gov.pl/wzor/2025/06/25/13775/">
  <Naglowek>
    <KodFormularza kodSystemowy="FA (3)" wersjaSchemy="1-0E">FA</KodFormularza>
    <WariantFormularza>3</WariantFormularza>
    <DataWytworzeniaFa>2026-02-01T00:00:00Z</DataWytworzeniaFa>
    <SystemInfo>SamploFaktur</SystemInfo>
  </Naglowek>
  <Podmiot1>
    <DaneIdentyfikacyjne>
      <NIP>9999999999</NIP>
      <Nazwa>ABC AGD sp. z o. o.</Nazwa>
    </DaneIdentyfikacyjne>
    <Adres>
      <KodKraju>PL</KodKraju>
      <AdresL1>ul. Kwiatowa 1 m. 2</AdresL1>
      <AdresL2>00-001 Warszawa</AdresL2>
    </Adres>
    <DaneKontaktowe>
      <Email>abc@abc.pl</Email>
      <Telefon>667444555</Telefon>
    </DaneKontaktowe>
  </Podmiot1>
  <Podmiot2>
    <DaneIdentyfikacyjne>
      <NIP>1111111111</NIP>
      <Nazwa>F.H.U. Jan Kowalski</Nazwa>
    </DaneIdentyfikacyjne>
    <Adres>
      <KodKraju>PL</KodKraju>
      <AdresL1>ul. Polna 1</AdresL1>
      <AdresL2>00-001 Warszawa</AdresL2>
    </Adres>
    <DaneKontaktowe>
      <Email>jan@kowalski.pl</Email>
      <Telefon>555777999</Telefon>
    </DaneKontaktowe>
    <NrKlienta>fdfd778343</NrKlienta>
    <JST>2</JST>
    <GV>2</GV>
  </Podmiot2>
  <Fa>
    <KodWaluty>PLN</KodWaluty>
    <P_1>2026-02-15</P_1>
    <P_1M>Warszawa</P_1M>
    <P_2>FV2026/02/150</P_2>
    <P_6>2026-01-27</P_6>
    <P_13_1>1666.66</P_13_1>
    <P_14_1>383.33</P_14_1>
    <P_13_3>0.95</P_13_3>
    <P_14_3>0.05</P_14_3>
    <P_15>2051</P_15>
    <Adnotacje>
      <P_16>2</P_16>
      <P_17>2</P_17>
      <P_18>2</P_18>
      <P_18A>2</P_18A>
      <Zwolnienie>
        <P_19N>1</P_19N>
      </Zwolnienie>
      <NoweSrodkiTransportu>
        <P_22N>1</P_22N>
      </NoweSrodkiTransportu>
      <P_23>2</P_23>
      <PMarzy>
        <P_PMarzyN>1</P_PMarzyN>
      </PMarzy>
    </Adnotacje>
    <RodzajFaktury>VAT</RodzajFaktury>
    <FP>1</FP>
    <DodatkowyOpis>
      <Klucz>preferowane godziny dowozu</Klucz>
      <Wartosc>dni robocze 17:00 - 20:00</Wartosc>
    </DodatkowyOpis>
    <FaWiersz>
      <NrWierszaFa>1</NrWierszaFa>
      <UU_ID>aaaa111133339990</UU_ID>
      <P_7>lodówka Zimnotech mk1</P_7>
      <P_8A>szt.</P_8A>
      <P_8B>1</P_8B>
      <P_9A>1626.01</P_9A>
      <P_11>1626.01</P_11>
      <P_12>23</P_12>
    </FaWiersz>
    <FaWiersz>
      <NrWierszaFa>2</NrWierszaFa>
      <UU_ID>aaaa111133339991</UU_ID>
      <P_7>wniesienie sprzętu</P_7>
      <P_8A>szt.</P_8A>
      <P_8B>1</P_8B>
      <P_9A>40.65</P_9A>
      <P_11>40.65</P_11>
      <P_12>23</P_12>
    </FaWiersz>
    <FaWiersz>
      <NrWierszaFa>3</NrWierszaFa>
      <UU_ID>aaaa111133339992</UU_ID>
      <P_7>promocja lodówka pełna mleka</P_7>
      <P_8A>szt.</P_8A>
      <P_8B>1</P_8B>
      <P_9A>0.95</P_9A>
      <P_11>0.95</P_11>
      <P_12>5</P_12>
    </FaWiersz>
    <Platnosc>
      <Zaplacono>1</Zaplacono>
      <DataZaplaty>2026-01-27</DataZaplaty>
      <FormaPlatnosci>6</FormaPlatnosci>
    </Platnosc>
    <WarunkiTransakcji>
      <Zamowienia>
        <DataZamowienia>2026-01-26</DataZamowienia>
        <NrZamowienia>4354343</NrZamowienia>
      </Zamowienia>
    </WarunkiTransakcji>
  </Fa>
  <Stopka>
    <Informacje>
      <StopkaFaktury>Kapiał zakładowy 5 000 000</StopkaFaktury>
    </Informacje>
    <Rejestry>
      <KRS>0000099999</KRS>
      <REGON>999999999</REGON>
      <BDO>000099999</BDO>
    </Rejestry>
  </Stopka>
</Faktura>
)FA3";

// Builds the listing entry of one invoice from its index alone, so a second call with the same
// index gives the same entry. The bench relies on that: the first step stores these entries, and
// the second calls again to learn the number under which a row was stored.
TKsefInvoiceMetadata InboxBenchMetadata(int AIndex)
{
    TKsefInvoiceMetadata m;
    // Issue dates cycle through 300 days, from 1 January to 27 October 2026; index 300 starts
    // again at 1 January.
    const TDateTime day = EncodeDate(2026, 1, 1) + AIndex % 300;
    // The index in 12 hex digits makes the number unique; the last group is only the index modulo
    // 100 and repeats. Index 255 gives 9999999999-20260101-0000000000ff-55. The date inside the
    // number stays fixed while IssueDate moves.
    m.KsefNumber = QStringLiteral("%1-20260101-%2-%3").arg(kBenchSellerNip).arg(AIndex, 12, 16, QLatin1Char('0')).arg(AIndex % 100, 2, 10, QLatin1Char('0'));
    // Must stay unique too, because the UPDATE in main finds its row by this number. Index 255
    // gives FZ/256/2026.
    m.InvoiceNumber = QStringLiteral("FZ/%1/2026").arg(AIndex + 1);
    m.IssueDate = day;
    // A TDateTime counts in days, so half a day more means noon of the issue date.
    m.InvoicingDate = m.PermanentStorageDate = day + 0.5;
    m.SellerNip = kBenchSellerNip;
    m.SellerName = QStringLiteral("ABC AGD sp. z o. o.");
    m.BuyerIdType = QStringLiteral("Nip");
    // The same NIP is put into the XML in main in place of the example's buyer; change both
    // together.
    m.BuyerId = QStringLiteral("5260250274");
    m.BuyerName = QStringLiteral("Firma");
    // The amounts follow kBenchInvoice: net 1666.66 + 0.95 = 1667.61 and VAT 383.33 + 0.05 =
    // 383.38. Gross is the file's P_15 of 2051, which is 0.01 more than net and VAT together.
    m.NetAmount = Currency::FromString(QStringLiteral("1667.61"));
    m.VatAmount = Currency::FromString(QStringLiteral("383.38"));
    m.GrossAmount = Currency::FromString(QStringLiteral("2051.00"));
    m.CurrencyCode = QStringLiteral("PLN");
    m.FormCode = QStringLiteral("FA");
    m.FormSystemCode = QStringLiteral("FA (3)");
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns this, zero and
    // negative values into 1, so each step has at least one invoice.
    const int found = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    QTemporaryDir dir;
    // The migrations are registered before the book is opened and before the inbox creates its
    // schema.
    RegisterInvoiceMigrations();
    RegisterKsefSettingsMigrations();
    RegisterKsefInboxMigrations();
    RegisterPurchaseMigrations();
    RegisterVatSettingsMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const QString file = dir.filePath(QStringLiteral("skrzynka.db"));
    const int companyId = OpenBenchBook(c, file);
    TFixedSessionUser::Install(QStringLiteral("bench"), true);
    TKsefInboxRepository inbox(&c, companyId);
    inbox.CreateSchema();
    const QString env = QStringLiteral("PROD");

    // 1. Found invoices, listed only.
    TKsefSyncPlan plan = inbox.PlanSync(env, EncodeDate(2025, 12, 1), 0);
    // The result of a fetch is filled in by hand, with purchases only, so the measured time has no
    // listing or download in it.
    TKsefSyncFetch fetch;
    for (int i = 0; i < found; ++i)
        fetch.Found[KsefKindIndex(TKsefInboxKind::kikPurchase)] << InboxBenchMetadata(i);
    // The highest row ids before and after the run mark off the rows it added; ShellInsertSeconds
    // gets both snapshots to insert those same rows through the shell.
    QMap<QString, qint64> before = MaxRowIds(c);
    QElapsedTimer t;
    t.start();
    const TKsefSyncResult applied = inbox.ApplySync(plan, fetch, QStringLiteral("bench"));
    const double applySeconds = t.nsecsElapsed() / 1e9;
    int shellRows = 0;
    // Runs after applySeconds has been read, so neither the second snapshot nor the shell counts
    // towards ApplySync.
    const double applyShell = ShellInsertSeconds(file, before, MaxRowIds(c), shellRows);
    // A ratio above 1 means ApplySync took longer than the shell: 0.5 s against 0.2 s prints 2.5.
    // A shell time of 0 prints 0.0 instead of dividing by zero.
    std::printf("ApplySync of %d found invoices: %.3f s (new %d); sqlite3 shell inserting the same %d rows: %.3f s; ratio %.1f\n", found,
                applySeconds, applied.NewInvoices, shellRows, applyShell, applyShell > 0 ? applySeconds / applyShell : 0.0);

    // 2. Files of the first M items downloaded (written straight), then taken in as purchases.
    QString xml = QString::fromUtf8(kBenchInvoice);
    // Makes the buyer of the file the one InboxBenchMetadata names. The searched text must match
    // the example to the letter, as replace leaves the string unchanged when it finds nothing.
    xml.replace(QStringLiteral("<NIP>1111111111</NIP>"), QStringLiteral("<NIP>5260250274</NIP>"));
    // The schema set is written out to the temporary folder, and xmllint is pointed at its
    // FA_3.xsd. --noout stops it from echoing each document and --nonet keeps it off the network.
    // The loop below appends the file paths after these options.
    QStringList lintArgs{QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                         QDir(TXmlSchemaValidator::MaterializeSet(BuiltInSchemaSet(QStringLiteral("FA_3.xsd")), dir.filePath(QStringLiteral("xsd"))))
                             .filePath(QStringLiteral("FA_3.xsd"))};
    QDir().mkpath(dir.filePath(QStringLiteral("pliki")));
    // One transaction around all the updates spares SQLite a commit for each row. This is
    // preparation and is not timed.
    c.StartTransaction();
    // The query is made once and run again for each invoice with new parameters. It changes rows
    // that the first step inserted and adds none.
    TDbQuery u(c, QStringLiteral("UPDATE ksef_faktura SET plik_xml = :plik, stan = 2 WHERE id_firma = :firma AND numer_faktury = :numer"));
    // Only listed invoices have a row to update, so the count is capped: with found=10 and
    // files=2000, ten files are made.
    for (int i = 0; i < std::min(files, found); ++i) {
        // The number that ApplySync stored for this index; it both selects the row and goes into
        // the XML, so the file agrees with its listing entry.
        const QString number = InboxBenchMetadata(i).InvoiceNumber;
        // Each round works on a fresh copy, because the replacement uses up the P_2 text that the
        // next round has to find again.
        QString x = xml;
        x.replace(QStringLiteral("<P_2>FV2026/02/150</P_2>"), QStringLiteral("<P_2>") + number + QStringLiteral("</P_2>"));
        u.ParamByName(QStringLiteral("plik")).SetAsString(x);
        u.ParamByName(QStringLiteral("firma")).SetAsInteger(companyId);
        u.ParamByName(QStringLiteral("numer")).SetAsString(number);
        u.ExecSQL();
        // xmllint reads files, so the text stored in the database is also written to disk. Each
        // QFile closes at the end of its round, well before xmllint starts.
        const QString path = dir.filePath(QStringLiteral("pliki/%1.xml").arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(x.toUtf8()) < 0)
            return 1;
        lintArgs << path;
    }
    c.Commit();
    // A new snapshot after the commit, so that the rows ApplySync added are not counted among
    // those of the import.
    before = MaxRowIds(c);
    t.restart();
    const TKsefSyncResult imported = inbox.ImportDownloaded(env, QStringLiteral("bench"));
    const double importSeconds = t.nsecsElapsed() / 1e9;
    // shellRows now holds the count for the import; the figure of the first step has already been
    // printed.
    const double importShell = ShellInsertSeconds(file, before, MaxRowIds(c), shellRows);
    std::printf("ImportDownloaded of %d FA(3) files: %.3f s (imported %d, errors %d); sqlite3 shell inserting the same %d rows: %.3f s; "
                "ratio %.1f\n",
                std::min(files, found), importSeconds, imported.Imported, imported.Errors, shellRows, importShell,
                importShell > 0 ? importSeconds / importShell : 0.0);
    // xmllint checks every file in one process, so its start and the schema's compile count once, as in the run.
    QProcess lint;
    // xmllint writes its messages to standard error; with the channels merged, the readAll below
    // returns them. The mode has to be set before the process starts.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    t.restart();
    lint.start(QStringLiteral("xmllint"), lintArgs);
    const bool linted = BenchProcessFinished(lint, QStringLiteral("xmllint"), 0, 600000);
    const double lintSeconds = t.nsecsElapsed() / 1e9;
    // A failed run still goes on to the printed figures; only the first 400 bytes of the messages
    // are shown, since each of the files may add its own.
    if (!linted)
        std::printf("  xmllint failed: %s\n", lint.readAll().left(400).constData());
    // The import is compared with the sum of both tools, schema check plus inserts, because
    // neither alone does the work of taking in a file.
    const double reference = lintSeconds + importShell;
    // Seconds become milliseconds for each file: 4 s for 2000 files prints 2.00 ms.
    std::printf("  %.2f ms a file; xmllint --schema of the same files %.3f s, with the shell's inserts %.3f s; ratio %.2f\n",
                1000.0 * importSeconds / std::max(1, std::min(files, found)), lintSeconds, reference,
                reference > 0 ? importSeconds / reference : 0.0);
    // The counts decide the status handed to BenchExitCode: 0 only if each listed invoice was new
    // and each prepared file was imported, so with the defaults 10000 and 2000. Slow figures alone
    // do not change this argument.
    return BenchExitCode(applied.NewInvoices == found && imported.Imported == std::min(files, found) ? 0 : 1);
}
