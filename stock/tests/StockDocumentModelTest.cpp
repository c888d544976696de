/*
 * Builds stock documents, lines, warehouses and assembly products in memory and compares the rules
 * that act on them with fixed tables of expected values. Most tests walk a table of cases: each
 * row is turned into an object, passed to a validation or caption function, and the returned
 * field, flag or Polish message is compared exactly. The cases share no state, since each test
 * builds its own values, mostly through the Document helper. Message texts are part of the
 * contract here, so rewording one in the model means changing its row as well.
 */
#include "stock/uStockDocumentModel.h"

#include "stock/tests/StockTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using stocktest::C;
using stocktest::S;
using K = TStockDocumentKind;

// Pins the stored codes and the per-kind flags together. A new kind, source or role needs a row or
// an expectation here, and the fallback codes tested below must then move past the new highest
// code.
TEST(StockDocumentModel, KindsSourcesAndRolesFollowTheirTables)
{
    // The sign is the direction given to a line's quantity: 1 brings goods in, -1 takes them out.
    // KPL and DKP have 0 because one such document holds lines of both directions, so the kind
    // alone cannot decide. MM has 1 although it also has an outgoing half, which is told apart by
    // its role.
    struct Case { K kind; const char* symbol; int sign; bool manual; bool assembly; bool purchasePriced; };
    const Case cases[] = {
        {K::sdkReceipt, "PW", 1, true, false, true},      {K::sdkIssue, "RW", -1, true, false, false},
        {K::sdkPurchase, "PZ", 1, true, false, true},     {K::sdkSale, "WZ", -1, true, false, false},
        {K::sdkAssembly, "KPL", 0, false, true, false},   {K::sdkDisassembly, "DKP", 0, false, true, false},
        {K::sdkTransfer, "MM", 1, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StockDocumentKindSymbol(c.kind), S(c.symbol));
        EXPECT_EQ(StockDocumentKindSign(c.kind), c.sign) << c.symbol;
        EXPECT_EQ(HasManualLines(c.kind), c.manual) << c.symbol;
        EXPECT_EQ(IsAssemblyKind(c.kind), c.assembly) << c.symbol;
        EXPECT_EQ(IsPurchasePricedKind(c.kind), c.purchasePriced) << c.symbol;
        // The round trip from kind to code and back fails if two kinds share a code, or if a kind
        // is missing from the reverse lookup and falls back to sdkReceipt. The PW row alone could
        // not show the latter, since it is the fallback itself.
        EXPECT_EQ(StockDocumentKindFromCode(StockDocumentKindCode(c.kind)), c.kind) << c.symbol;
    }
    EXPECT_EQ(StockDocumentKindCode(K::sdkTransfer), 7);
    EXPECT_EQ(StockDocumentKindName(K::sdkTransfer), S("Przesunięcie międzymagazynowe"));
    // Unknown codes do not raise an error: a kind falls back to sdkReceipt and a role to slrItem.
    // The kinds end at 7, so 0 and 8 lie just outside the range. For roles the 0 is replaced by 4,
    // the first code after slrTransferOut, so the role lookup is tried with 4, 8 and -3.
    for (int code : {0, 8, -3}) {
        EXPECT_EQ(StockDocumentKindFromCode(code), K::sdkReceipt) << code;
        EXPECT_EQ(StockLineRoleFromCode(code == 0 ? 4 : code), TStockLineRole::slrItem) << code;
    }
    EXPECT_EQ(StockSourceCode(TStockSource::ssNone), 0);
    EXPECT_EQ(StockSourceCode(TStockSource::ssDelivery), 7);
    // Sources have a real "none" value, so codes outside the range fall back to ssNone and not to
    // a working source. Here 8 is one past ssDelivery.
    EXPECT_EQ(StockSourceFromCode(8), TStockSource::ssNone);
    EXPECT_EQ(StockSourceFromCode(-1), TStockSource::ssNone);
    EXPECT_EQ(StockSourceFromCode(4), TStockSource::ssFiscalReceipt);
    EXPECT_EQ(StockSourceName(TStockSource::ssDelivery), S("Dostawa (bez faktury)"));
    // No source gives an empty name rather than a placeholder, so a caller that joins the name
    // into a text has to handle the empty case.
    EXPECT_TRUE(StockSourceName(TStockSource::ssNone).isEmpty());
    EXPECT_EQ(StockLineRoleCode(TStockLineRole::slrTransferOut), 3);
    EXPECT_EQ(StockLineRoleFromCode(2), TStockLineRole::slrComponent);
}

// Makes an unsaved document of company 1 dated 5 March 2026. The moment passed in carries 14:30,
// which lets a test see that NewStockDocument keeps only the day. The source is set after
// construction, so nothing NewStockDocument does can depend on it.
TStockDocument Document(K AKind, TStockSource ASource = TStockSource::ssNone)
{
    TStockDocument d = NewStockDocument(1, AKind, EncodeDateTime(2026, 3, 5, 14, 30, 0, 0));
    d.Source = ASource;
    return d;
}

TEST(StockDocumentModel, NumbersCaptionsAndLocks)
{
    TStockDocument wz = Document(K::sdkSale);
    EXPECT_EQ(wz.Date, EncodeDate(2026, 3, 5));
    EXPECT_EQ(wz.Year, 2026);
    // A document with no sequence yet shows "(nowy)" in place of number and year. Once Sequence is
    // 7 the same document reads WZ 7/2026, the year coming from its Year field.
    EXPECT_EQ(StockDocumentNumber(wz), S("WZ (nowy)"));
    wz.Sequence = 7;
    EXPECT_EQ(StockDocumentNumber(wz), S("WZ 7/2026"));

    // One row for a kind and source pair, with the five answers derived from that pair. The
    // caption follows the source for WZ and PZ, while PW and RW keep one caption whatever the
    // source. The lock needs both parts: ssSalesInvoice locks a WZ, but the last row shows a PW
    // with the same source left open.
    struct Case { K kind; TStockSource source; const char* caption; bool external, retail, purchase, delivery, locked; };
    const Case cases[] = {
        {K::sdkSale, TStockSource::ssNone, "Wydanie zewnętrzne", true, false, false, false, false},
        {K::sdkSale, TStockSource::ssFiscalReceipt, "Wydanie do paragonu", true, true, false, false, false},
        {K::sdkSale, TStockSource::ssFiscalReport, "Wydanie do raportu dobowego", true, true, false, false, false},
        {K::sdkSale, TStockSource::ssSalesInvoice, "Wydanie ze sprzedaży", false, false, false, false, true},
        {K::sdkPurchase, TStockSource::ssDelivery, "Przyjęcie z dostawy", false, false, false, true, false},
        {K::sdkPurchase, TStockSource::ssPurchaseInvoice, "Przyjęcie z zakupu", false, false, true, false, false},
        {K::sdkReceipt, TStockSource::ssStockCount, "Przyjęcie wewnętrzne", false, false, false, false, true},
        {K::sdkIssue, TStockSource::ssInventory, "Rozchód wewnętrzny", false, false, false, false, true},
        {K::sdkReceipt, TStockSource::ssSalesInvoice, "Przyjęcie wewnętrzne", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const TStockDocument d = Document(c.kind, c.source);
        EXPECT_EQ(d.KindCaption(), S(c.caption)) << c.caption;
        EXPECT_EQ(d.IsExternalIssue(), c.external) << c.caption;
        EXPECT_EQ(d.IsRetailIssue(), c.retail) << c.caption;
        EXPECT_EQ(d.IsPurchaseReceipt(), c.purchase) << c.caption;
        EXPECT_EQ(d.IsDeliveryReceipt(), c.delivery) << c.caption;
        EXPECT_EQ(d.IsSourceLocked(), c.locked) << c.caption;
    }

    TStockDocument invoiced = Document(K::sdkSale, TStockSource::ssFiscalReceipt);
    // A fiscal receipt as the source is not enough to count as invoiced. The answer turns true
    // only after the invoice's id and number are filled in below.
    EXPECT_FALSE(invoiced.IsInvoicedIssue());
    invoiced.InvoiceId = 4;
    invoiced.InvoiceNumber = S("FV 1/2026");
    invoiced.Sequence = 3;
    EXPECT_TRUE(invoiced.IsInvoicedIssue());
    EXPECT_EQ(invoiced.InvoicedIssueText(), S("Do wydania WZ 3/2026 wystawiono fakturę FV 1/2026 - wydanie rozlicza faktura, zmiany przez jej korektę (zwrot towaru) albo po anulowaniu faktury."));
    TStockDocument count = Document(K::sdkReceipt, TStockSource::ssStockCount);
    count.Sequence = 2;
    count.SourceNumber = S("SPIS 1/2026");
    EXPECT_EQ(count.SourceLockText(), S("Dokument PW 2/2026 powstał z rozliczenia spisu z natury (SPIS 1/2026) - zmienia się i jest usuwany razem z rozliczeniem spisu."));
    // The same document is given another source to show that the lock text is chosen by Source,
    // with SourceNumber inserted. The document number in the sentence stays PW 2/2026 in both
    // texts.
    count.Source = TStockSource::ssInventory;
    count.SourceNumber = S("INW 4/2026");
    EXPECT_EQ(count.SourceLockText(), S("Dokument PW 2/2026 powstał z zamknięcia inwentaryzacji INW 4/2026 - usuwa go ponowne otwarcie inwentaryzacji."));
    EXPECT_EQ(Document(K::sdkSale, TStockSource::ssSalesInvoice).SourceLockText(), S("Wydanie ze sprzedaży zmienia się razem z fakturą sprzedaży."));
    TStockDocument pz = Document(K::sdkPurchase, TStockSource::ssPurchaseInvoice);
    pz.SourceNumber = S("F/12");
    // This document has no sequence, so the text carries the "(nowy)" form of the number instead
    // of leaving a gap.
    EXPECT_EQ(pz.PurchaseReceiptText(), S("Dokument PZ (nowy) powstał z faktury zakupu F/12 - pozycje, datę i numer faktury zmienia ponowne przyjęcie faktury (lista dokumentów: „Przyjęcie z zakupu (PZ)...”, zaznaczenie pozycji faktury)."));
}

// Two rows break two rules at once and so fix the order of checks. A hand-typed PZ with date 0
// gets the PZ message, and a delivery with neither supplier nor date gets the supplier message, so
// both checks run before the date check.
TEST(StockDocumentModel, DocumentValidationTakesTheFirstFailingCheck)
{
    using F = TStockField;
    const char* pzMessage = "Przyjęcie z zakupu (PZ) powstaje tylko z faktury zakupu programu (lista dokumentów: „Przyjęcie z zakupu (PZ)...”) - towar przyjmowany bez faktury wprowadź przyjęciem wewnętrznym (PW).";
    // Each row starts from a fresh document of the given kind and source, and the change then
    // breaks, or just meets, one limit. Lengths are tried one past the maximum: 513 characters
    // against 512, 51 against 50, 501 against 500, 257 against 256. For dates, 31 December 2100 at
    // 23:00 still passes and midnight of 1 January 2101 does not.
    struct Case { const char* what; K kind; TStockSource source; std::function<void(TStockDocument&)> change; F field; const char* message; };
    const auto none = [](TStockDocument&) {};
    const auto party = [](TStockDocument& d) { d.Party = TStockParty::Make(0, S("Odbiorca"), {}); };
    const Case cases[] = {
        {"new PZ typed by hand", K::sdkPurchase, TStockSource::ssNone, [](TStockDocument& d) { d.Date = 0; }, F::sfNone, pzMessage},
        {"stored PZ of an invoice", K::sdkPurchase, TStockSource::ssPurchaseInvoice, [](TStockDocument& d) { d.Id = 5; }, F::sfNone, ""},
        {"delivery without supplier", K::sdkPurchase, TStockSource::ssDelivery, [](TStockDocument& d) { d.Date = 0; }, F::sfParty, "Podaj dostawcę przyjęcia z dostawy (PZ bez faktury)."},
        {"long supplier", K::sdkPurchase, TStockSource::ssDelivery, [](TStockDocument& d) { d.Party.Name = QString(513, u'x'); }, F::sfParty, "Nazwa dostawcy może mieć najwyżej 512 znaków."},
        {"long supplier id", K::sdkPurchase, TStockSource::ssDelivery, [](TStockDocument& d) { d.Party = {0, S("D"), QString(51, u'1')}; }, F::sfParty, "Identyfikator dostawcy może mieć najwyżej 50 znaków."},
        {"no date", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.Date = 0; }, F::sfDate, "Podaj datę dokumentu."},
        {"1 January 2101", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.Date = EncodeDate(2101, 1, 1); }, F::sfDate, "Data dokumentu jest nieprawidłowa."},
        {"31 December 1999", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.Date = EncodeDate(1999, 12, 31); }, F::sfDate, "Data dokumentu jest nieprawidłowa."},
        {"31 December 2100", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.Date = EncodeDateTime(2100, 12, 31, 23, 0, 0, 0); }, F::sfNone, ""},
        {"long description", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.Description = QString(501, u'o'); }, F::sfDescription, "Opis dokumentu może mieć najwyżej 500 znaków."},
        {"long source number", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.SourceNumber = QString(257, u'n'); }, F::sfSourceNumber, "Numer faktury może mieć najwyżej 256 znaków."},
        {"external issue without party", K::sdkSale, TStockSource::ssNone, none, F::sfParty, "Podaj odbiorcę wydania zewnętrznego (kontrahenta)."},
        {"receipt issue without party", K::sdkSale, TStockSource::ssFiscalReceipt, [](TStockDocument& d) { d.Party.Name = S(" \t "); }, F::sfParty, "Podaj odbiorcę wydania zewnętrznego (kontrahenta)."},
        {"long recipient", K::sdkSale, TStockSource::ssNone, [](TStockDocument& d) { d.Party.Name = QString(513, u'x'); }, F::sfParty, "Nazwa odbiorcy może mieć najwyżej 512 znaków."},
        {"long recipient id", K::sdkSale, TStockSource::ssNone, [](TStockDocument& d) { d.Party = {0, S("O"), QString(51, u'1')}; }, F::sfParty, "Identyfikator odbiorcy może mieć najwyżej 50 znaków."},
        {"invoice issue needs no party", K::sdkSale, TStockSource::ssSalesInvoice, none, F::sfNone, ""},
        {"MM main to main", K::sdkTransfer, TStockSource::ssNone, none, F::sfTargetWarehouse, "Wybierz magazyn docelowy przesunięcia - inny niż magazyn źródłowy."},
        {"MM 2 to 2", K::sdkTransfer, TStockSource::ssNone, [](TStockDocument& d) { d.WarehouseId = 2; d.TargetWarehouseId = 2; }, F::sfTargetWarehouse, "Wybierz magazyn docelowy przesunięcia - inny niż magazyn źródłowy."},
        {"MM 2 to main", K::sdkTransfer, TStockSource::ssNone, [](TStockDocument& d) { d.WarehouseId = 2; }, F::sfNone, ""},
        {"PW with a target", K::sdkReceipt, TStockSource::ssNone, [](TStockDocument& d) { d.TargetWarehouseId = 3; }, F::sfTargetWarehouse, "Magazyn docelowy podaje się tylko w przesunięciu (MM)."},
    };
    for (const auto& c : cases) {
        // Warehouse ids left alone are 0, the main warehouse. A bare MM therefore moves goods from
        // main to main and is refused, while one with only WarehouseId set to 2 goes from 2 to
        // main and is valid.
        TStockDocument d = Document(c.kind, c.source);
        if (c.kind == K::sdkSale && c.source != TStockSource::ssSalesInvoice && c.field != F::sfParty)
            party(d);
        c.change(d);
        // Success is an empty message, not sfNone: the refusal of a hand-typed PZ also has sfNone,
        // because no single field can correct it. A caller that tests only the field would take
        // that refusal for a pass.
        const TStockValidationResult r = ValidateStockDocument(d);
        EXPECT_EQ(r.Field, c.field) << c.what;
        EXPECT_EQ(r.Message, S(c.message)) << c.what;
    }
}

// Normalising returns a new document and leaves its argument as it was. The party is dropped from
// PW, RW and MM, including its id, and kept with tidied texts on a WZ and on a PZ from a delivery.
TEST(StockDocumentModel, NormalisationKeepsThePartyOnlyWhereItBelongs)
{
    for (K kind : {K::sdkReceipt, K::sdkIssue, K::sdkTransfer}) {
        TStockDocument d = Document(kind);
        d.Party = {7, S("  Jan \n Nowak "), S(" 123 ")};
        EXPECT_EQ(NormalizeStockDocument(d).Party.Name, QString()) << int(kind);
        EXPECT_EQ(NormalizeStockDocument(d).Party.Id, 0) << int(kind);
    }
    TStockDocument wz = Document(K::sdkSale);
    // A TDateTime counts days, so 0.75 adds 18 hours. Normalising has to cut them off again to
    // give the bare date expected below.
    wz.Date += 0.75;
    // Leading and trailing blanks go, and an inner run of spaces, tabs or line breaks becomes one
    // space, so "  Jan \n Nowak " ends as "Jan Nowak".
    wz.Description = S("  wydanie\t\tna  budowę ");
    wz.Party = {7, S("  Jan \n Nowak "), S(" 123 ")};
    const TStockDocument n = NormalizeStockDocument(wz);
    EXPECT_EQ(n.Date, EncodeDate(2026, 3, 5));
    EXPECT_EQ(n.Description, S("wydanie na budowę"));
    EXPECT_EQ(n.Party.Name, S("Jan Nowak"));
    EXPECT_EQ(n.Party.TaxId, S("123"));
    EXPECT_EQ(n.Party.Caption(), S("Jan Nowak (NIP 123)"));
    // A tax id of blanks counts as no tax id, so the caption has no empty "(NIP )" behind the
    // name.
    EXPECT_EQ(TStockParty::Make(1, S(" Kowalski "), S("  ")).Caption(), S("Kowalski"));
    TStockDocument pz = Document(K::sdkPurchase, TStockSource::ssDelivery);
    pz.Party = {7, S("Hurt"), {}};
    EXPECT_EQ(NormalizeStockDocument(pz).Party.Name, S("Hurt"));
}

TEST(StockDocumentModel, LinesAndTheirValues)
{
    TStockDocument pw = Document(K::sdkReceipt);
    TProduct goods = NewProduct(1, TProductKind::pkGoods);
    goods.Id = 3;
    TProduct service = NewProduct(1, TProductKind::pkService);
    service.Id = 4;
    TProduct set = NewProduct(1, TProductKind::pkSet);
    set.Id = 5;
    // Same item id as the goods but another company, so the row "other company" can fail only on
    // CompanyId.
    TProduct foreign = goods;
    foreign.CompanyId = 2;
    using F = TStockField;
    // The product is held by reference, so the products must be declared before the table and
    // outlive it. A temporary in a row would be gone before the loop reads it.
    struct Case { const char* what; K kind; const TProduct& product; const char* quantity; const char* price; F field; const char* message; };
    const TProduct none = NewProduct(1, TProductKind::pkGoods);
    // Quantity and price both stop below 100000000. The last row is just inside, with
    // 99999999.9999 pieces at 99999999.99, and passes because the two are limited separately and
    // not by their product. Typing a line on a KPL is refused with sfNone, since the kind is at
    // fault and no field is.
    const Case cases[] = {
        {"KPL typed", K::sdkAssembly, goods, "1", "1", F::sfNone, "Pozycje dokumentu „Kompletacja” tworzy program - nie wpisuje się ich ręcznie."},
        {"no item", K::sdkReceipt, none, "1", "1", F::sfProduct, "Wybierz towar z kartoteki."},
        {"other company", K::sdkReceipt, foreign, "1", "1", F::sfProduct, "Towar musi pochodzić z kartoteki firmy dokumentu."},
        {"service", K::sdkIssue, service, "1", "1", F::sfProduct, "Usługa nie ma stanu magazynowego - na dokument magazynowy wybierz towar."},
        {"set", K::sdkSale, set, "1", "1", F::sfProduct, "Zestaw nie ma stanu magazynowego - na dokument magazynowy wybierz towar."},
        {"zero", K::sdkReceipt, goods, "0", "1", F::sfQuantity, "Ilość musi być większa od zera."},
        {"huge", K::sdkReceipt, goods, "100000000", "1", F::sfQuantity, "Ilość jest zbyt duża."},
        {"negative price", K::sdkReceipt, goods, "1", "-0.0001", F::sfPrice, "Cena nie może być ujemna ani zbyt duża."},
        {"big price", K::sdkReceipt, goods, "1", "100000000", F::sfPrice, "Cena nie może być ujemna ani zbyt duża."},
        {"fine", K::sdkTransfer, goods, "99999999.9999", "99999999.99", F::sfNone, ""},
    };
    for (const auto& c : cases) {
        const TStockValidationResult r = ValidateStockLine(Document(c.kind), c.product, C(c.quantity), C(c.price));
        EXPECT_EQ(r.Field, c.field) << c.what;
        EXPECT_EQ(r.Message, S(c.message)) << c.what;
    }

    // An MM line of 24 pieces typed as 2 cartons of 12, both halves at 5.0001.
    TStockLine in = MakeStockLine(3, C("24"), C("5.0001"), TStockLineRole::slrItem);
    // Quantity and Price stay in the basic unit, and the carton figures are derived from Factor:
    // 24 / 12 = 2 cartons at 5.0001 × 12 = 60.0012. Changing Factor alone therefore changes what
    // the user sees but not the stock.
    in.LineUnit = S("karton");
    in.Factor = C("12");
    in.UnitName = S("szt.");
    in.WarehouseId = 2;
    TStockLine out = in;
    out.Quantity = C("-24");
    out.Role = TStockLineRole::slrTransferOut;
    out.WarehouseId = 0;
    TStockLines lines = {in, out, MakeStockLine(8, C("-1.5"), C("3.333"), TStockLineRole::slrItem)};
    EXPECT_EQ(in.LineQuantity(), C("2"));
    EXPECT_EQ(in.LinePrice(), C("60.0012"));
    EXPECT_EQ(in.EffectiveUnit(), S("karton"));
    EXPECT_EQ(in.Value(), C("120"));  // 120.0024
    TStockLine plain = in;
    // Without a line unit the factor reads as 1 even though Factor still holds 12, so the line
    // falls back to 24 pieces and to UnitName.
    plain.LineUnit.clear();
    EXPECT_EQ(plain.UnitFactor(), C("1"));
    EXPECT_EQ(plain.LineQuantity(), C("24"));
    EXPECT_EQ(plain.EffectiveUnit(), S("szt."));
    // The outgoing quantity is given without its sign, and a line that goes out has an income of
    // zero. Sums of the two sides can thus be compared directly.
    EXPECT_EQ(out.OutcomeQuantity(), C("24"));
    EXPECT_EQ(out.IncomeQuantity(), C("0"));
    EXPECT_EQ(StockLinesIncomeValue(lines), C("120"));
    EXPECT_EQ(StockLinesOutcomeValue(lines), C("125"));  // 120 + 1.5 x 3.333 = 4.9995 -> 5.00
    // Both halves of a transfer must round to the same value, 120.00 here, or moving goods would
    // change the total worth of the stock.
    EXPECT_EQ(StockLinesIncomeValue({in, out}), StockLinesOutcomeValue({in, out}));
    // Over all warehouses the halves cancel out, 24 - 24 = 0. Only the sums per warehouse show the
    // move: 24 in warehouse 2 and -24 in the main one.
    EXPECT_EQ(SumProductQuantity(lines, 3), C("0"));
    EXPECT_EQ(SumProductWarehouseQuantity(lines, 3, 2), C("24"));
    EXPECT_EQ(SumProductWarehouseQuantity(lines, 3, 0), C("-24"));
    // The outgoing half is hidden from the user, so three stored lines show as two. The id list
    // below likewise names item 3 once, though it has two lines.
    EXPECT_EQ(VisibleStockLines(lines).size(), 2);
    EXPECT_EQ(StockLineProductIds(lines), (QList<int>{3, 8}));
    NumberStockLines(lines);
    EXPECT_EQ(lines[2].Position, 3);
    lines[1].Id = 11;
    EXPECT_EQ(IndexOfStockLine(lines, 11), 1);
    // Deleting does not renumber, so the line that moves to index 0 keeps position 2. A caller
    // that wants positions without gaps has to call NumberStockLines afterwards.
    DeleteStockLine(lines, 0);
    EXPECT_EQ(lines[0].Position, 2) << "positions are kept";
    // The message is compared as well as the type, which needs a catch block. Two lines are left
    // at this point, so index 2 is the first one outside and the text gives the range 0..1.
    try {
        DeleteStockLine(lines, 2);
        ADD_FAILURE() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), S("Indeks 2 poza zakresem tablicy (0..1)."));
    }
    EXPECT_THROW(DeleteStockLine(lines, -1), ERangeError);
}

TEST(StockDocumentModel, WarehousesAndAssemblyChecks)
{
    // A null description stands for one of 501 characters, one over the limit. The code in the
    // second row has 21 letters against a limit of 20.
    struct Case { const char* code; const char* name; const char* description; const char* message; };
    const Case cases[] = {
        {" ", "Sklep", "", "Podaj skrót magazynu (np. SKLEP)."},
        {"ABCDEFGHIJKLMNOPQRSTU", "Sklep", "", "Skrót magazynu może mieć najwyżej 20 znaków."},
        {"SKLEP", "  ", "", "Podaj nazwę magazynu."},
        {"SKLEP", "", "", "Podaj nazwę magazynu."},
        {"M2", "magazyn główny", "", "Nazwa „Magazyn główny” jest zarezerwowana dla magazynu głównego."},
        {"M2", " MAGAZYN GłóWNY ", "", "Nazwa „Magazyn główny” jest zarezerwowana dla magazynu głównego."},
        {"M2", "Magazyn GŁÓWNY", "", ""},  // Ł and Ó are not letters A to Z
        {"SKLEP", "Sklep", nullptr, "Opis magazynu może mieć najwyżej 500 znaków."},
        {"SKLEP", "Sklep", "", ""},
    };
    for (const auto& c : cases) {
        TWarehouse w = NewWarehouse(1);
        w.Code = S(c.code);
        w.Name = S(c.name);
        w.Description = c.description ? S(c.description) : QString(501, u'o');
        // The reserved name is compared after trimming and without regard to case for A to Z only.
        // " MAGAZYN GłóWNY " is therefore refused, because its ł and ó already match in lower
        // case.
        EXPECT_EQ(ValidateWarehouse(w), S(c.message)) << c.name;
    }
    TWarehouse longName = NewWarehouse(1);
    longName.Code = S("X");
    longName.Name = QString(101, u'n');
    EXPECT_EQ(ValidateWarehouse(longName), S("Nazwa magazynu może mieć najwyżej 100 znaków."));

    TWarehouses warehouses;
    TWarehouse shop = NewWarehouse(1);
    shop.Id = 4;
    shop.Code = S("SKLEP");
    shop.Name = S("Sklep");
    AppendWarehouse(warehouses, shop);
    EXPECT_EQ(WarehouseCount(warehouses), 1);
    EXPECT_EQ(WarehouseName(warehouses, 4), S("Sklep"));
    EXPECT_EQ(WarehouseName(warehouses, 0), S("Magazyn główny"));
    // Id 9 is not in the list and gets the main warehouse's name, just as 0 does. The name alone
    // therefore cannot tell an unknown id from the main warehouse.
    EXPECT_EQ(WarehouseName(warehouses, 9), S("Magazyn główny"));
    EXPECT_EQ(shop.Caption(), S("SKLEP - Sklep"));
    EXPECT_EQ(MainWarehouse(1).Caption(), S("Magazyn główny"));
    EXPECT_TRUE(MainWarehouse(1).Active);

    TProduct item = NewProduct(1, TProductKind::pkGoods);
    item.Code = S("K1");
    item.Name = S("Szafa");
    // The checks run in a fixed order: a chosen item, then its recipe, then the quantity. Each
    // step below removes one obstacle and meets the next message.
    EXPECT_EQ(ValidateAssembly(item, C("1")), S("Wybierz towar do kompletacji."));
    item.Id = 3;
    EXPECT_EQ(ValidateAssembly(item, C("1")), S("Towar K1 Szafa nie ma receptury - dodaj składniki w oknie towaru (zakładka „Składniki”)."));
    TProductComponent board;
    board.Kind = TProductKind::pkGoods;
    board.Quantity = C("4");
    board.PurchasePrice = C("12.5");
    item.Components = {board};
    EXPECT_EQ(ValidateAssembly(item, C("0")), S("Ilość musi być większa od zera."));
    EXPECT_EQ(ValidateAssembly(item, C("100000000")), S("Ilość jest zbyt duża."));
    EXPECT_EQ(ValidateAssembly(item, C("2")), QString());
    EXPECT_EQ(item.RecipeCost(), C("50"));
    // The recipe and the quantity are valid by now, so the refusal comes from the kind alone: a
    // set has components but is not assembled.
    item.Kind = TProductKind::pkSet;
    EXPECT_EQ(ValidateAssembly(item, C("1")), S("Kompletuje się tylko towary (zestaw sprzedaje się jako całość - bez kompletacji)."));
}

TEST(StockDocumentModel, ExchangeRecords)
{
    EXPECT_EQ(MakeStockSourceItem(3, C("2"), C("60"), S(" karton ")).UnitName, S("karton"));
    TStockIssueItems items;
    AppendStockIssueItem(items, TStockIssueItem::Make(3, C("2"), 0, {}));
    AppendStockIssueItem(items, TStockIssueItem::Make(4, C("1"), 9, {}));
    AppendStockIssueItem(items, TStockIssueItem::Make(3, C("0.5"), 0, {}));
    EXPECT_EQ(StockIssueItemCount(items), 3);
    // Adds up the items of one product over the whole list, 2 + 0.5 for product 3, so one product
    // may appear in several rows. The row of product 4 is left out.
    EXPECT_EQ(IssueItemQuantity(items, 3), C("2.5"));
    const TStockLineBatchSplits splits = {TStockLineBatchSplit::Make(C("4"), S("L1"), 0), TStockLineBatchSplit::Make(C("6.5"), S("L2"), 0)};
    EXPECT_EQ(BatchSplitCount(splits), 2);
    EXPECT_EQ(BatchSplitQuantity(splits), C("10.5"));
    // Halves round away from zero, so the negative amount grows in size. Rounding upwards would
    // give -3.34 and make an issue differ from a receipt of the same size.
    EXPECT_EQ(TStockTurnoverMovement::Make(3, 1, K::sdkIssue, 0, C("-3"), C("1.115"), 0).Value(), C("-3.35"));  // -3.345
    TStockCountDifference diff;
    diff.Stock = C("10");
    diff.Counted = C("7.5");
    diff.Price = C("3.333");
    // The difference is counted minus stock, 7.5 - 10, so a shortage is negative. Value drops the
    // sign: 2.5 × 3.333 gives a positive 8.33.
    EXPECT_EQ(diff.Difference(), C("-2.5"));
    EXPECT_EQ(diff.Value(), C("8.33"));  // 8.3325
}

} // namespace
