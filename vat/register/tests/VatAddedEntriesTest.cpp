/*
 * Exercises register entries that are added by an operation of their own: bad-debt corrections and
 * their later increases, fixed-asset supplies and input VAT adjustments. The tests put invoices in
 * with plain SQL, call the matching Add method of the register and compare the entry it returns.
 * The order of calls counts, because an increase is built from a stored correction and a document
 * number already in the register blocks the next use of it. Refusals are compared by their full
 * Polish text, and counts of the register table show whether they left a row behind.
 */
#include "VatRegisterFixture.h"
#include "platform/testing/MessageOf.h"

namespace {

class VatAddedEntriesTest : public VatRegisterFixture {
protected:
    VatAddedEntriesTest() { Reg.CreateSchema(); }

    // An issued sales invoice with its summary rows (category, net, VAT) and one buyer.
    int Invoice(const char* ANumber, std::initializer_list<std::tuple<const char*, const char*, const char*>> ARows,
                const char* AKind = "VAT")
    {
        // The gross total is 1230 whatever rows are passed. The amounts expected in the tests
        // follow from the summary rows and the unpaid share, so the total need not agree with the
        // rows.
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                   "data_sprzedazy, waluta, suma_brutto) VALUES (:f, :k, 2, :n, '2025-10-10', '2025-10-10', "
                                                   "'PLN', 1230)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Company);
        q.ParamByName(QStringLiteral("k")).SetAsString(QString::fromLatin1(AKind));
        q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ANumber));
        q.ExecSQL();
        const int id = static_cast<int>(Db.Connection().LastInsertId());
        // The amounts are pasted into the statement as text, so "NULL" becomes an SQL null and
        // makes a row without VAT. A number in quotes there would be a different value to the
        // database than the bare word.
        for (const auto& [category, net, vat] : ARows)
            Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, "
                                                   "'%2', %3, %4)")
                                        .arg(id)
                                        .arg(QString::fromLatin1(category), QString::fromLatin1(net), QString::fromLatin1(vat)));
        // The buyer is the row of kind 2. The register takes the name of the entry's counterparty
        // from it.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, "
                                               "identyfikator_podatkowy) VALUES (%1, 2, 'Dłużnik sp. z o.o.', 'PL', '5265877635')")
                                    .arg(id));
        return id;
    }
};

} // namespace

TEST_F(VatAddedEntriesTest, BadDebtCorrectionTakesTheUnpaidShareOfTheTaxedRates)
{
    // The row of category 1 carries VAT and lands in K_19 and K_20. The row of category 7 has
    // none, and the correction must leave it out.
    const int fv = Invoice("FV/1/2026", {{"1", "1000.00", "230.00"}, {"7", "50.00", "NULL"}});
    const TDateTime due = EncodeDate(2025, 10, 24);
    // One third of 1000.00 is 333.33 and one third of 230.00 is 76.67 after rounding to the grosz.
    // Both are entered with a minus, since the correction lowers the output VAT.
    const TVatRegisterEntry third = Reg.AddBadDebtCorrection(Company, fv, 2026, 3, due, 1.0 / 3.0);
    EXPECT_NE(third.Id, 0);
    EXPECT_EQ(third.Amounts.GetValue(TJpkField::jf19), Money("-333.33"));
    EXPECT_EQ(third.Amounts.GetValue(TJpkField::jf20), Money("-76.67"));
    EXPECT_TRUE(third.Amounts.GetValue(TJpkField::jf10).IsZero()) << "only the 5, 8 and 23 % fields";
    // The share is written as a percentage with a decimal comma and two places, here 33,33%. A
    // whole percentage is written without decimals, as the 50% further down shows.
    EXPECT_EQ(third.Notes, QStringLiteral("Ulga na złe długi (art. 89a ust. 1) - niezapłacone 33,33% brutto faktury."));
    EXPECT_TRUE(third.Correction89a);
    EXPECT_EQ(third.Correction89aDueDate, due);
    // The amounts come from an invoice, yet the entry counts as manual and its invoice id stays
    // zero.
    EXPECT_EQ(third.InvoiceId, 0);
    EXPECT_EQ(third.Source, TVatRegisterSource::vrsManual);
    EXPECT_EQ(third.CounterpartyName, QStringLiteral("Dłużnik sp. z o.o."));
    EXPECT_EQ(third.PeriodText(), QStringLiteral("03.2026"));

    // The same invoice with the same due date is refused even for another month and another share.
    // The message names March, the month in which the first correction stands.
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.AddBadDebtCorrection(Company, fv, 2026, 4, due, 0.5); }),
              QStringLiteral("Korekta art. 89a faktury FV/1/2026 jest już w ewidencji (03.2026)."));
    // Another instalment: its own due date.
    const TVatRegisterEntry half = Reg.AddBadDebtCorrection(Company, fv, 2026, 4, EncodeDate(2025, 11, 24), 0.5);
    // Half of 1000.00 and of 230.00. The share is taken from the invoice's own amounts again and
    // not from what the first correction left.
    EXPECT_EQ(half.Amounts.GetValue(TJpkField::jf19), Money("-500.00"));
    EXPECT_EQ(half.Amounts.GetValue(TJpkField::jf20), Money("-115.00"));
    EXPECT_EQ(half.Notes, QStringLiteral("Ulga na złe długi (art. 89a ust. 1) - niezapłacone 50% brutto faktury."));
    EXPECT_EQ(Reg.GetBadDebtCorrections(Company).size(), 2u);
}

TEST_F(VatAddedEntriesTest, BadDebtCorrectionRefusals)
{
    const int fv = Invoice("FV/2/2026", {{"1", "1000.00", "230.00"}});
    // Neither row has VAT at 5, 8 or 23 %, so there is nothing to correct although the invoice has
    // a net value.
    const int zero = Invoice("FV/3/2026", {{"6_1", "500.00", "NULL"}, {"7", "100.00", "NULL"}});
    const int kor = Invoice("KOR/1/2026", {{"1", "-100.00", "-23.00"}}, "KOR");
    const TDateTime due = EncodeDate(2025, 10, 24);
    // Each row spoils one argument and keeps the others valid. A share of 0 and one of 1.2 get the
    // same message, while the next test passes with exactly 1. A due date of 0 stands for no date,
    // and the last row uses an invoice id that is not in the database.
    const struct {
        int Invoice;
        TDateTime Due;
        double Share;
        const char* Message;
    } cases[] = {
        {fv, due, 1.2, "Korekta art. 89a: niezapłacona część faktury musi być większa od zera."},
        {fv, due, 0, "Korekta art. 89a: niezapłacona część faktury musi być większa od zera."},
        {fv, 0, 0.5, "Korekta art. 89a wymaga terminu płatności faktury."},
        {zero, due, 0.5, "Faktura FV/3/2026 nie ma podatku w stawkach 5 / 8 / 23% - brak korekty art. 89a."},
        {kor, due, 0.5, "Faktura KOR/1/2026 jest korektą - korektę art. 89a ujmuje się do faktury pierwotnej."},
        {fv + 100, due, 0.5, "Korekta art. 89a: faktura %1 nie istnieje."},
    };
    // The id of the absent invoice is not known when the table is written, so its message holds %1
    // and is completed here. The other messages contain no %1 and pass through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.AddBadDebtCorrection(Company, c.Invoice, 2026, 3, c.Due, c.Share); }),
                  QString::fromUtf8(c.Message).replace(QStringLiteral("%1"), QString::number(fv + 100)));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);
    // A file with status 200 closes March. The arguments that follow are valid, so the lock alone
    // makes the call throw.
    AddJpkFile(2026, 3, "PROD", 200, "REF");
    EXPECT_THROW(Reg.AddBadDebtCorrection(Company, fv, 2026, 3, due, 0.5), EVatRegisterLocked);
}

TEST_F(VatAddedEntriesTest, BadDebtIncreaseOncePerMonthAndOnlyForACorrection)
{
    const int fv = Invoice("FV/4/2026", {{"2", "1000.00", "80.00"}});
    // A share of 1 takes the whole invoice. Category 2 is the 8 % rate, which the increase below
    // returns to K_17 and K_18.
    const TVatRegisterEntry decrease = Reg.AddBadDebtCorrection(Company, fv, 2026, 3, EncodeDate(2025, 10, 24), 1);
    TJpkAmounts back;
    back.SetValue(TJpkField::jf17, Money("1000.00"));
    back.SetValue(TJpkField::jf18, Money("80.00"));
    // The increase takes the stored correction as its base and names that entry's month, 2026-03,
    // in the note. It carries a payment date and no due date, which is what tells the two kinds of
    // entry apart.
    const TVatRegisterEntry increase = Reg.AddBadDebtIncrease(Company, decrease, 2026, 5, EncodeDate(2026, 5, 7), back);
    EXPECT_EQ(increase.Correction89aPaymentDate, EncodeDate(2026, 5, 7));
    EXPECT_EQ(increase.Correction89aDueDate, 0);
    EXPECT_EQ(increase.Notes, QStringLiteral("Zapłata po uldze na złe długi (art. 89a ust. 4) - korekta za 2026-03."));
    EXPECT_EQ(increase.Amounts.GetValue(TJpkField::jf18), Money("80.00"));

    // One increase is allowed for a correction in a month. The payment date of 9 May does not help
    // against the entry already made for 7 May.
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.AddBadDebtIncrease(Company, decrease, 2026, 5, EncodeDate(2026, 5, 9), back); }),
              QStringLiteral("Zwiększenie art. 89a faktury FV/4/2026 za 05.2026 jest już w ewidencji."));
    // An increase cannot serve as the base of another one: it has no due date, and the register
    // asks for an entry that has one.
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.AddBadDebtIncrease(Company, increase, 2026, 6, EncodeDate(2026, 6, 9), back); }),
              QStringLiteral("Zwiększenie art. 89a ust. 4 dotyczy wpisu korekty z terminem płatności."));
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.AddBadDebtIncrease(Company, decrease, 2026, 6, 0, back); }),
              QStringLiteral("Zwiększenie art. 89a ust. 4 wymaga daty zapłaty."));
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.AddBadDebtIncrease(Company, decrease, 2026, 6, EncodeDate(2026, 6, 9), {}); }),
              QStringLiteral("Faktura FV/4/2026: brak kwot zwiększenia."));
    // Both kinds come back from the same query, the correction first and the increase after it.
    // The size is asserted first because the next line reads the second element.
    const TVatRegisterEntries all = Reg.GetBadDebtCorrections(Company);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].Id, increase.Id);
}

TEST_F(VatAddedEntriesTest, FixedAssetSupplyAtDomesticRates)
{
    // The number and the description come in with outer blanks and are stored trimmed. An exempt
    // supply has no tax, so the last argument is an empty amount.
    const TVatRegisterEntry zw =
        Reg.AddFixedAssetSupply(Company, EncodeDate(2026, 3, 18), QStringLiteral(" PT/1 "), QStringLiteral(" Przekazanie auta "),
                                QStringLiteral("zw"), Money("5000.00"), Currency());
    EXPECT_EQ(zw.DocumentNumber, QStringLiteral("PT/1"));
    EXPECT_EQ(zw.Amounts.GetValue(TJpkField::jf10), Money("5000.00"));
    // Comparing the whole set of amounts shows that K_10 is the one field filled; checking fields
    // one at a time would miss a stray value elsewhere.
    TJpkAmounts onlyK10;
    onlyK10.SetValue(TJpkField::jf10, Money("5000.00"));
    EXPECT_EQ(zw.Amounts, onlyK10);
    EXPECT_EQ(zw.SalesDocument, TJpkSalesDocument::jsdInternal);
    EXPECT_EQ(zw.KsefMarker, TJpkKsefMarker::jkmOtherDocument);
    // The counterparty of this internal document is the company itself, under its own tax number.
    EXPECT_EQ(zw.CounterpartyTaxId, QStringLiteral("5260250274"));
    EXPECT_EQ(zw.IssueDate, EncodeDate(2026, 3, 18));
    EXPECT_EQ(zw.Notes, QStringLiteral("Przekazanie auta"));

    // The 8 % rate puts net and tax into K_17 and K_18. The register month, April, is taken from
    // the supply date.
    const TVatRegisterEntry taxed = Reg.AddFixedAssetSupply(Company, EncodeDate(2026, 4, 2), QStringLiteral("PT/2"), QString(),
                                                            QStringLiteral("8"), Money("1000.00"), Money("80.00"));
    EXPECT_EQ(taxed.Amounts.GetValue(TJpkField::jf17), Money("1000.00"));
    EXPECT_EQ(taxed.Amounts.GetValue(TJpkField::jf18), Money("80.00"));
    EXPECT_EQ(taxed.Month, 4);

    // The rate must match exactly: "zw" passed above and "ZW" is refused. A taxed rate needs tax,
    // and the market value may not be zero. PT/3 can be used in four rows because none of them
    // stores it, and " PT/1 " is trimmed before it is compared with the stored number.
    const struct {
        const char* Number;
        const char* Rate;
        const char* Net;
        const char* Tax;
        const char* Message;
    } refused[] = {
        {"PT/3", "0 WDT", "100.00", "0", "Przekazanie środka trwałego: stawka VAT 0 WDT nie dotyczy dostawy w kraju."},
        {"PT/3", "ZW", "100.00", "0", "Przekazanie środka trwałego: stawka VAT ZW nie dotyczy dostawy w kraju."},
        {"PT/3", "8", "100.00", "0", "Przekazanie środka trwałego: brak podatku należnego przy stawce 8%."},
        {"PT/3", "23", "0", "0", "Przekazanie środka trwałego: podaj wartość rynkową (podstawę opodatkowania)."},
        {" PT/1 ", "23", "100.00", "23.00", "Dowód PT/1 jest już w ewidencji sprzedaży (03.2026)."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(MessageOf<EVatRegisterError>([&] {
                      Reg.AddFixedAssetSupply(Company, EncodeDate(2026, 3, 20), QString::fromLatin1(c.Number), QString(),
                                              QString::fromLatin1(c.Rate), Money(c.Net), Money(c.Tax));
                  }),
                  QString::fromUtf8(c.Message));
    // Any sales entry of the company holds its number.
    TVatRegisterEntry other = SalesEntry(2026, 2, QStringLiteral("FV/9"));
    // The earlier entry is an ordinary sales entry of February. The new document is dated in
    // March, so the number is held across months, and the message names the month that has it.
    Reg.Save(other);
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] {
                  Reg.AddFixedAssetSupply(Company, EncodeDate(2026, 3, 20), QStringLiteral("FV/9"), QString(), QStringLiteral("23"),
                                          Money("1.00"), Money("0.23"));
              }),
              QStringLiteral("Dowód FV/9 jest już w ewidencji sprzedaży (02.2026)."));
}

TEST_F(VatAddedEntriesTest, InputVatAdjustmentIsAnInternalDocumentOfTheCompany)
{
    const TVatRegisterEntry e = Reg.AddFixedAssetVatAdjustment(Company, 2026, 3, QStringLiteral(" K91/2026 "),
                                                               QStringLiteral("Korekta roczna"), Money("-1200.00"), TJpkField::jf44);
    EXPECT_EQ(e.Kind, TVatRegisterKind::vrkPurchase);
    EXPECT_EQ(e.DocumentNumber, QStringLiteral("K91/2026"));
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf44), Money("-1200.00"));
    EXPECT_EQ(e.PurchaseDocument, TJpkPurchaseDocument::jpdInternal);
    EXPECT_EQ(e.KsefMarker, TJpkKsefMarker::jkmOtherDocument);
    // The method is given a year and a month but no day, so both dates are set to the first of
    // that month.
    EXPECT_EQ(e.IssueDate, EncodeDate(2026, 3, 1));
    EXPECT_EQ(e.ReceiptDate, EncodeDate(2026, 3, 1));
    EXPECT_EQ(e.CounterpartyName, QStringLiteral("Firma testowa sp. z o.o."));
    EXPECT_EQ(e.CounterpartyTaxId, QStringLiteral("5260250274"));
    EXPECT_EQ(e.CounterpartyCountry, QStringLiteral("PL"));

    // K_44 and K_45 are the two fields accepted. The last row repeats a stored number with another
    // month and another field, and the number alone is enough to refuse it.
    const struct {
        const char* Number;
        const char* Amount;
        TJpkField Field;
        const char* Message;
    } refused[] = {
        {"K/2", "-10.00", TJpkField::jf46, "Korekta podatku naliczonego: pole K_44 albo K_45."},
        {"K/2", "0", TJpkField::jf45, "Korekta art. 91: kwota korekty jest zerowa."},
        {"K91/2026", "10.00", TJpkField::jf45, "Korekta K91/2026 jest już w ewidencji (03.2026)."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(MessageOf<EVatRegisterError>([&] {
                      Reg.AddFixedAssetVatAdjustment(Company, 2026, 4, QString::fromLatin1(c.Number), QString(), Money(c.Amount), c.Field);
                  }),
                  QString::fromUtf8(c.Message));
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] {
                  Reg.AddFixedAssetVatAdjustment(Company + 50, 2026, 4, QStringLiteral("K/3"), QString(), Money("1.00"), TJpkField::jf45);
              }),
              QStringLiteral("Firma o identyfikatorze %1 nie istnieje.").arg(Company + 50));
    // The refused calls, the one for the unknown company included, have left the single entry made
    // at the start.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 1);
}
