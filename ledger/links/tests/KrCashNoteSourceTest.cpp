/*
 * Checks how cash documents and debt letters become the source documents that the ledger reads,
 * and how cash desks become dictionary items. The first three tests run the static conversions
 * FromDocument, DeskItem and FromNote on records that KcDocument and KcNote build in memory. The
 * two KrBooksFlowTest cases save records through the repositories and read them back through the
 * sources, which brings in the period, company, kind and cancellation filters. KcValueNames pins
 * the order of named values, while KcValue and KcRef look one up by name.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "ledger/links/uKrCashSource.h"
#include "ledger/links/uKrNoteSource.h"
#include "ledger/links/uKrSourceRegistry.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

namespace {

Currency KcValue(const TKrNamedValues& AValues, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(AValues, QString::fromLatin1(AName));
}

QStringList KcValueNames(const TKrNamedValues& AValues)
{
    QStringList r;
    for (const TKrNamedValue& v : AValues)
        r << v.Name;
    return r;
}

// Gives the id of the first reference with this name, or 0 when none has it. An expected 0
// therefore holds both for an absent reference and for one stored as 0.
qint32 KcRef(const TKrNamedIds& ARefs, const char* AName)
{
    for (const TKrNamedId& r : ARefs)
        if (r.Name == QLatin1String(AName))
            return r.Id;
    return 0;
}

// The fixed fields come back in the expectations: desk 4 as the KASA reference, and the number and
// title inside the descriptions. A rate of 0 stands for a document without a rate, which matters
// only for a foreign currency.
TCashDocument KcDocument(TCashDocumentKind AKind, const char* AAmount, const char* ACurrency = "PLN", double ARate = 0)
{
    TCashDocument d;
    d.Id = 31;
    d.DeskId = 4;
    d.Kind = AKind;
    d.Number = QStringLiteral("KP/KG/1/2026");
    d.Date = EncodeDate(2026, 3, 12);
    d.Amount = KrMoney(AAmount);
    d.CurrencyCode = QString::fromLatin1(ACurrency);
    d.ExchangeRate = ARate;
    d.Category = ccReceivable;
    d.Title = QStringLiteral("Zapłata za FV/1");
    d.ContractorName = QStringLiteral("Alfa");
    return d;
}

// Both amounts are in the note's own currency; the rate is given separately to FromNote.
TDebtLetterRecord KcNote(const char* AInterest, const char* ACompensation, const char* ACurrency = "PLN")
{
    TDebtLetterRecord r;
    r.Id = 8;
    r.Kind = TDebtLetterKind::dlkInterestNote;
    r.Number = QStringLiteral("NO/1/2026");
    r.DocumentDate = EncodeDate(2026, 3, 10);
    r.PaymentDeadline = EncodeDate(2026, 3, 17);
    r.DebtorName = QStringLiteral("Alfa sp. z o.o.");
    r.CurrencyCode = QString::fromLatin1(ACurrency);
    r.Interest = KrMoney(AInterest);
    r.Compensation = KrMoney(ACompensation);
    return r;
}

} // namespace

TEST(KrCashSource, DocumentsAsTheSchemeReadsThem)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrCashSource s(nullptr); }),
              QString::fromUtf8("Źródło dowodów kasowych wymaga połączenia z bazą danych."));
    struct Case {
        TCashDocument Document;
        qint32 Contractor;
        QString Category;
        QStringList Names;
        QList<Currency> Amounts;
    };
    // A receipt in PLN gives one value. A foreign payment gives the currency amount first and the
    // złoty amount second: 100.00 at 4.2937 is 429.37, and the lower-case "eur" is accepted.
    // Without a rate the second value stays at the unconverted 100.00, and the category changes
    // from NALEZNOSC to BRAK_KURSU so that the line can be told apart.
    const Case cases[] = {
        {KcDocument(cdkReceipt, "250.00"), 5, QStringLiteral("NALEZNOSC"), {QStringLiteral("WPLYW")}, {KrMoney("250.00")}},
        {KcDocument(cdkPayment, "100.00", "eur", 4.2937), 0, QStringLiteral("NALEZNOSC"),
         {QStringLiteral("WYDATEK_WALUTA"), QStringLiteral("WYDATEK")}, {KrMoney("100.00"), KrMoney("429.37")}},
        {KcDocument(cdkPayment, "100.00", "EUR"), 0, QStringLiteral("BRAK_KURSU"), {QStringLiteral("WYDATEK_WALUTA"), QStringLiteral("WYDATEK")},
         {KrMoney("100.00"), KrMoney("100.00")}},
    };
    for (const Case& c : cases) {
        const TKrSourceDocument d = TKrCashSource::FromDocument(c.Document, c.Contractor);
        EXPECT_EQ(d.Kind, kskCash);
        EXPECT_EQ(d.DocumentKind, c.Document.Kind == cdkReceipt ? QStringLiteral("KP") : QStringLiteral("KW"));
        // The prefix follows the document's kind and not its number, so a payment here reads "KW
        // KP/KG/1/2026 Zapłata za FV/1".
        EXPECT_EQ(d.Description, d.DocumentKind + QStringLiteral(" KP/KG/1/2026 Zapłata za FV/1"));
        EXPECT_EQ(KcRef(d.Refs, "KASA"), 4);
        EXPECT_EQ(KcRef(d.Refs, "KONTRAHENT"), c.Contractor);
        // The amounts sit on the single line; the document itself carries none.
        EXPECT_TRUE(d.Values.isEmpty());
        EXPECT_FALSE(d.Hash.isEmpty());
        // This has to stop the test, because first() on an empty list is not allowed.
        ASSERT_EQ(d.Lines.size(), 1);
        const TKrSourceLine& line = d.Lines.first();
        EXPECT_EQ(line.Category, c.Category);
        EXPECT_EQ(line.Description, QStringLiteral("Zapłata za FV/1 - Alfa"));
        EXPECT_EQ(KcValueNames(line.Values), c.Names);
        for (int i = 0; i < c.Names.size(); ++i)
            EXPECT_EQ(line.Values[i].Value, c.Amounts[i]) << c.Names[i].toStdString();
    }
    TCashDocument settled = KcDocument(cdkReceipt, "10.00");
    settled.EmployeeId = 3;
    // Two settlements give one attribute: " FV/1 " is trimmed to "FV/1", and the one with an empty
    // number is skipped.
    settled.Settlements = {TCashSettlement{1, 31, cskSale, 9, QStringLiteral(" FV/1 "), KrMoney("5"), 0},
                           TCashSettlement{2, 31, cskSale, 10, QString(), KrMoney("5"), 0}};
    const TKrSourceLine line = TKrCashSource::FromDocument(settled, 0).Lines.first();
    EXPECT_EQ(KcRef(line.Refs, "PRACOWNIK"), 3);
    ASSERT_EQ(line.Attributes.size(), 1);
    EXPECT_EQ(line.Attributes.first().Text, QStringLiteral("FV/1"));
    EXPECT_EQ(TKrCashSource::LineCategory(ccOtherRevenue), QStringLiteral("POZOSTALE_PRZYCHODY"));
}

TEST(KrCashSource, DeskCodes)
{
    struct Case {
        const char* Symbol;
        const char* Code;
    };
    // The code is the symbol, trimmed and in upper case, when it is made of plain letters and
    // digits: " kg " gives KG. A dash, an empty symbol or a Polish letter makes it fall back to
    // the desk's id, padded to three digits, so desk 12 becomes 012.
    const Case cases[] = {{"K1", "K1"}, {" kg ", "KG"}, {"K-1", "012"}, {"", "012"}, {"KÓ", "012"}};
    for (const Case& c : cases) {
        TCashDesk desk;
        desk.Id = 12;
        // Symbols are read as UTF-8 because of "KÓ"; the expected codes are plain ASCII, so
        // Latin-1 is enough for them.
        desk.Symbol = QString::fromUtf8(c.Symbol);
        desk.Name = QStringLiteral("Główna");
        desk.CurrencyCode = QStringLiteral("PLN");
        const TKrDictionaryItem item = TKrCashDeskDictionary::DeskItem(desk);
        EXPECT_EQ(item.Kind, kdkCash);
        EXPECT_EQ(item.Code, QString::fromLatin1(c.Code)) << c.Symbol;
        EXPECT_EQ(item.Name, desk.DisplayText());
    }
}

TEST(KrInterestNoteSource, NotesInPlnAtTheirRate)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrInterestNoteSource s(nullptr); }),
              QString::fromUtf8("Źródło not odsetkowych wymaga połączenia z bazą danych."));
    // Each component is converted at 4.3: 10.00 gives 43.00 and 40.00 gives 172.00. KWOTA is their
    // sum, 215.00.
    const TKrSourceDocument eur = TKrInterestNoteSource::FromNote(KcNote("10.00", "40.00", "EUR"), 5, 4.3);
    EXPECT_EQ(eur.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(eur.Rate, 4.3);
    EXPECT_EQ(KcValueNames(eur.Values), (QStringList{QStringLiteral("ODSETKI"), QStringLiteral("REKOMPENSATA"), QStringLiteral("KWOTA")}));
    EXPECT_EQ(KcValue(eur.Values, "ODSETKI"), KrMoney("43.00"));
    EXPECT_EQ(KcValue(eur.Values, "REKOMPENSATA"), KrMoney("172.00"));
    EXPECT_EQ(KcValue(eur.Values, "KWOTA"), KrMoney("215.00"));
    // A note that could be converted has no lines; the note without a rate below is the one that
    // gets a line.
    EXPECT_TRUE(eur.Lines.isEmpty());
    EXPECT_EQ(KcRef(eur.Refs, "KONTRAHENT"), 5);
    EXPECT_EQ(eur.Description, QStringLiteral("Nota odsetkowa NO/1/2026 - Alfa sp. z o.o."));
    ASSERT_EQ(eur.Attributes.size(), 2);
    // The second attribute is the payment deadline, written as an ISO date.
    EXPECT_EQ(eur.Attributes[1].Text, QStringLiteral("2026-03-17"));

    // Without a rate the note must not pass euros off as złoty. Its own KWOTA is zero and the two
    // components are missing, while the unconverted total of 10.00 + 40.00 = 50.00 moves to a line
    // in the category BRAK_KURSU, whose description names the currency and the note.
    const TKrSourceDocument noRate = TKrInterestNoteSource::FromNote(KcNote("10.00", "40.00", "EUR"), 0, 0);
    EXPECT_EQ(KcValueNames(noRate.Values), QStringList{QStringLiteral("KWOTA")});
    EXPECT_EQ(KcValue(noRate.Values, "KWOTA"), Currency());
    ASSERT_EQ(noRate.Lines.size(), 1);
    EXPECT_EQ(noRate.Lines[0].Category, QStringLiteral("BRAK_KURSU"));
    EXPECT_EQ(noRate.Lines[0].Description, QStringLiteral("Brak kursu EUR noty NO/1/2026"));
    EXPECT_EQ(KcValue(noRate.Lines[0].Values, "KWOTA"), KrMoney("50.00"));

    // A rate of 0 is no obstacle for a note in PLN: the amount is taken as it is, and the currency
    // code is left empty.
    const TKrSourceDocument pln = TKrInterestNoteSource::FromNote(KcNote("12.34", "0"), 0, 0);
    EXPECT_EQ(pln.CurrencyCode, QString());
    EXPECT_EQ(KcValue(pln.Values, "KWOTA"), KrMoney("12.34"));
}

TEST_F(KrBooksFlowTest, NotesComeOldestFirstWithTheirContractor)
{
    TDebtLetterRepository letters(&Db.Connection(), Firm.Id);
    letters.CreateSchema();
    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    // Saves a letter with one item bearing 10.00 of interest and returns its id. The contractor id
    // 999 belongs to no card made here, and the expectations show it is not passed on: the
    // contractor is found by the tax id, and is 0 when that is empty.
    auto save = [&](TDebtLetterKind AKind, const QString& ANumber, TDateTime ADay, const QString& ATaxId) {
        TDebtLetter l;
        l.Options = DefaultDebtLetterOptions(AKind, ADay);
        l.Options.Number = ANumber;
        l.Debtor.Name = QStringLiteral("Dłużnik bez karty");
        l.Debtor.TaxId = ATaxId;
        l.Debtor.ContractorId = 999;
        l.CurrencyCode = QStringLiteral("PLN");
        TDebtLetterItem i;
        i.Number = QStringLiteral("FV/1");
        i.Interest.Interest = KrMoney("10.00");
        l.Items.append(i);
        return letters.Save(l, QStringLiteral("admin"));
    };
    // The later note is saved first, so the order of saving cannot pass for the order by date. Its
    // tax id has spaces and must still match Alfa's card, saved as 7251801126.
    const int later = save(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/2/2026"), EncodeDate(2026, 3, 20), QStringLiteral("725 180 11 26"));
    const int earlier = save(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/1/2026"), EncodeDate(2026, 3, 5), QString());
    // These three must be left out: a payment demand dated inside the period, an interest note
    // dated the day after it ends, and a cancelled note from inside it.
    save(TDebtLetterKind::dlkPaymentDemand, QStringLiteral("WZ/1/2026"), EncodeDate(2026, 3, 6), QString());
    save(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/3/2026"), EncodeDate(2026, 4, 1), QString());
    letters.Cancel(save(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/4/2026"), EncodeDate(2026, 3, 7), QString()), QStringLiteral("admin"));

    TKrInterestNoteSource source(&Db.Connection());
    EXPECT_EQ(source.Caption(), QStringLiteral("Noty odsetkowe"));
    const TKrSourceDocuments docs = source.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0].Id, earlier);
    EXPECT_EQ(docs[0].ContractorId, 0);
    EXPECT_EQ(docs[1].Id, later);
    EXPECT_EQ(docs[1].ContractorId, alfa);
}

TEST_F(KrBooksFlowTest, CashDocumentsDesksAndPeopleFromTheStore)
{
    TCashDeskRepository cash(&Db.Connection(), Firm.Id);
    cash.CreateSchema();
    TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    desk.Name = QStringLiteral("Kasa główna");
    // The desk is saved before any document is made from it, so that the documents carry its id,
    // which KASA is compared with below.
    cash.SaveDesk(desk, QStringLiteral("admin"));
    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    const TInvoice invoice = IssuedInvoice(EncodeDate(2026, 3, 2), alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "1000.00");
    TCashDocument kp = TCashDocument::NewDocument(desk, cdkReceipt, EncodeDate(2026, 3, 12));
    kp.Category = ccReceivable;
    kp.Title = QStringLiteral("Wpłata");
    kp.ContractorName = QStringLiteral("Alfa sp. z o.o.");
    kp.Amount = KrMoney("250.00");
    // The receipt itself is given only a contractor name, which differs from the one on the card.
    // The invoice it settles was issued to Alfa, and the source is expected to report that
    // contractor.
    kp.Settlements = {TCashSettlement{0, 0, cskSale, invoice.Id, invoice.Number, KrMoney("250.00"), 0}};
    cash.SaveDocument(kp, QStringLiteral("admin"));
    TCashDocument kw = TCashDocument::NewDocument(desk, cdkPayment, EncodeDate(2026, 3, 13));
    kw.Category = ccOtherCosts;
    kw.Title = QStringLiteral("Znaczki");
    kw.ContractorName = QStringLiteral("Poczta");
    kw.Amount = KrMoney("20.00");
    cash.SaveDocument(kw, QStringLiteral("admin"));

    TKrCashSource source(&Db.Connection());
    // Both ends of the period count: with 12 March as start and end the receipt is found and the
    // payment of 13 March is not. The whole month gives both.
    const TKrSourceDocuments docs = source.GetDocuments(Firm.Id, EncodeDate(2026, 3, 12), EncodeDate(2026, 3, 12));
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].ContractorId, alfa);
    EXPECT_EQ(KcRef(docs[0].Refs, "KASA"), desk.Id);
    EXPECT_EQ(source.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).size(), 2);

    TKrCashDeskDictionary dictionary(&Db.Connection());
    TKrDictionaryItem item;
    ASSERT_TRUE(dictionary.Find(Firm.Id, desk.Id, item));
    EXPECT_EQ(item.Code, QStringLiteral("KG"));
    EXPECT_EQ(dictionary.GetItems(Firm.Id).size(), 1);
    // A second company shows that a desk is looked up within its company: the id exists, but Find
    // must refuse it for the other firm.
    TCompany other;
    InitCompany(other, TCompanyKind::ckBusiness);
    other.ShortName = QStringLiteral("Inna");
    other.Name = QStringLiteral("Inna sp. z o.o.");
    other.Nip = QStringLiteral("7680002466");
    Companies.Save(other);
    EXPECT_FALSE(dictionary.Find(other.Id, desk.Id, item));
    // Without a connection the dictionary gives an empty list, unlike the two sources, whose
    // constructors throw.
    EXPECT_TRUE(TKrCashDeskDictionary(nullptr).GetItems(Firm.Id).isEmpty());

    EXPECT_TRUE(TKrCashDeskPeople(&Db.Connection()).Employees(Firm.Id).isEmpty());

    const std::unique_ptr<TKrSourceRegistry> registry = KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings());
    QList<TKrSourceKind> kinds;
    for (const IKrDocumentSourcePtr& s : registry->Sources())
        kinds << s->Kind();
    // The lists are compared in order, so adding, removing or moving a standard source means
    // changing this expectation too.
    EXPECT_EQ(kinds, (QList<TKrSourceKind>{kskSalesInvoice, kskFiscalReport, kskPurchaseInvoice, kskVat, kskBankStatement, kskNote,
                                           kskDepreciation, kskCash, kskAccrual}));
    EXPECT_TRUE(registry->DictionaryObject().HasKind(kdkCash));
}
