/*
 * Describes posting schemes and category accounts as data and saves the missing ones for a
 * company. The builders serve two paths. As a registered provider, Templates and CategoryAccounts
 * choose the variants by unit type; Install chooses the scheme variants by the accounts in the
 * chart of the company's latest year. Install therefore keeps this provider out of the standard
 * installation it starts with, then compares the stored schemes with its own and adds or upgrades
 * them.
 */
#include "ledger/links/uKrLinkSourceSchemes.h"

#include "ledger/posting/uKrTemplateScheme.h"
#include "ledger/posting/uKrSchemeTemplates.h"

// Registration, removal and the exclusion in Install all go by this text, so they have to keep
// using the one constant.
const char* const TKrSourceSchemes::ProviderName = "VerbilZrodla";

namespace {

// Stands in for a look at the chart where there is none: Templates knows just the unit type, while
// Install asks for account 224 itself.
bool SrcWith224(TKrUnitType AUnitType) { return AUnitType == kutSmall || AUnitType == kutOther; }

// The company's latest year: the greatest start, the first of equal ones.
bool SrcLatestYear(TKrRepository& ABooks, qint32 ACompanyId, TKrYear& AYear)
{
    // The flag makes the first year win without reading what the caller left in AYear, which stays
    // unchanged when the company has no years.
    bool found = false;
    for (const TKrYear& y : ABooks.GetYears(ACompanyId))
        if (!found || y.DateFrom > AYear.DateFrom) {
            AYear = y;
            found = true;
        }
    return found;
}

// Active is not looked at, so a scheme that was switched off still counts as present. A renamed
// one does not.
bool SrcHasNamed(const TKrSchemes& ASchemes, TKrSourceKind AKind, const QString& AName)
{
    for (const TKrScheme& s : ASchemes)
        if (s.Source == AKind && KrSameAsciiText(s.Name.trimmed(), AName))
            return true;
    return false;
}

} // namespace

TKrScheme TKrSourceSchemes::VatSettlementTemplate(bool AWith224)
{
    // The entry balances through the rounding lines. With output VAT of 1000.40, input VAT of
    // 600.20 and 400 to pay, the debit of 1000.40 on 222 meets credits of 600.20 on 221, 400 on
    // 224 and 0.20 on 760.
    if (AWith224)
        return KrTemplateScheme(kskVat, "Rozliczenie VAT", "", "PK", true, 10,
                         "Przeniesienie VAT należnego i naliczonego okresu deklaracji na rozrachunek z urzędem skarbowym "
                         "(224), różnice zaokrągleń deklaracji do pełnych złotych - 760 / 761.",
                         {{ksDebit, "222", "VAT_NALEZNY", "VAT należny {NUMER}"},
                          {ksCredit, "221", "VAT_NALICZONY", "VAT naliczony {NUMER}"},
                          {ksCredit, "224", "VAT_ZOBOWIAZANIE", "VAT do zapłaty {NUMER}"},
                          {ksDebit, "224", "VAT_NADWYZKA", "Nadwyżka VAT naliczonego {NUMER}"},
                          {ksCredit, "760", "ZAOKRAGLENIE_PRZYCHOD", "Zaokrąglenie VAT {NUMER}"},
                          {ksDebit, "761", "ZAOKRAGLENIE_KOSZT", "Zaokrąglenie VAT {NUMER}"}});
    // Here 222 itself ends up holding the amount due, so each amount is posted as a pair against
    // it. With 1000.40 already on its credit side, debits of 600.20 for input VAT and 0.20 for
    // rounding leave 400 to pay.
    return KrTemplateScheme(kskVat, "Rozliczenie VAT", "", "PK", true, 10,
                     "Plan bez konta 224: VAT naliczony okresu deklaracji przeniesiony na VAT należny (222 - saldo do "
                     "zapłaty albo nadwyżka), różnice zaokrągleń deklaracji do pełnych złotych - 760 / 761.",
                     {{ksDebit, "222", "VAT_NALICZONY", "VAT naliczony {NUMER}"},
                      {ksCredit, "221", "VAT_NALICZONY", "VAT naliczony {NUMER}"},
                      {ksDebit, "222", "ZAOKRAGLENIE_PRZYCHOD", "Zaokrąglenie VAT {NUMER}"},
                      {ksCredit, "760", "ZAOKRAGLENIE_PRZYCHOD", "Zaokrąglenie VAT {NUMER}"},
                      {ksDebit, "761", "ZAOKRAGLENIE_KOSZT", "Zaokrąglenie VAT {NUMER}"},
                      {ksCredit, "222", "ZAOKRAGLENIE_KOSZT", "Zaokrąglenie VAT {NUMER}"}});
}

TKrScheme TKrSourceSchemes::SelfChargedPurchaseTemplate()
{
    // The supplier is owed the net amount, so the entry balances only if BRUTTO carries no VAT on
    // these invoices. Net 1000 with VAT 230, of which 115 is not deductible: debits of 1115 on the
    // cost and 115 on 221 equal credits of 230 on 222 and 1000 on 202.
    return KrTemplateScheme(kskPurchaseInvoice, "Faktura zakupu - samonaliczenie VAT", "SAMONALICZENIE=TAK", "ZAK", false, 4,
                     "WNT, import usług, dostawa z art. 17 ust. 1 pkt 5, import towarów art. 33a: koszt według kategorii, "
                     "VAT naliczony (221) i należny (222) nabywcy, zobowiązanie wobec dostawcy - netto.",
                     {{ksDebit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "NETTO + VAT_NIEODLICZONY", "Koszt {KATEGORIA}", ksrCategory},
                      {ksDebit, "221", "VAT - VAT_NIEODLICZONY", "VAT naliczony - samonaliczenie {NUMER}"},
                      {ksCredit, "222", "VAT", "VAT należny - samonaliczenie {NUMER}"},
                      {ksCredit, "202-{KONTRAHENT}", "BRUTTO", "Zobowiązanie {NUMER}"}});
}

TKrScheme TKrSourceSchemes::CashTemplate()
{
    const char* line = "{POZYCJA}";
    // Has to exclude exactly the categories that have lines of their own below. A category given
    // its own account but not added here would be posted twice against a single cash entry.
    const char* other = "KATEGORIA<>NALEZNOSC,ZOBOWIAZANIE";
    // A cash document line gives one entry on 100 and one opposite it, picked by category. Paying
    // out 500 as ZOBOWIAZANIE credits 100 and debits 202 with 500; the same payment in another
    // category debits the account of the item or category instead.
    return KrTemplateScheme(kskCash, "Kasa", "", "KASA", true, 10,
                     "Dowody KP / KW: kasa (100 z analityką kasy) wobec rozrachunków z kontrahentem (201, 202) i kont kategorii "
                     "operacji bankowych i kasowych (środki w drodze 141, pracownicy 234, wspólnicy, wynagrodzenia 230, umowy 231, "
                     "rozrachunki publicznoprawne 229, pozostałe koszty 409 i przychody operacyjne 760).",
                     {{ksDebit, "100-{KASA}", "WPLYW", line, ksrLine},
                      {ksCredit, "100-{KASA}", "WYDATEK", line, ksrLine},
                      {ksCredit, "201-{KONTRAHENT}", "WPLYW", line, ksrLine, "KATEGORIA=NALEZNOSC"},
                      {ksDebit, "201-{KONTRAHENT}", "WYDATEK", line, ksrLine, "KATEGORIA=NALEZNOSC"},
                      {ksDebit, "202-{KONTRAHENT}", "WYDATEK", line, ksrLine, "KATEGORIA=ZOBOWIAZANIE"},
                      {ksCredit, "202-{KONTRAHENT}", "WPLYW", line, ksrLine, "KATEGORIA=ZOBOWIAZANIE"},
                      {ksDebit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "WYDATEK", line, ksrLine, other},
                      {ksCredit, "{KONTO_POZYCJI}|{KONTO_KATEGORII}", "WPLYW", line, ksrLine, other}});
}

TKrScheme TKrSourceSchemes::AccrualTemplate()
{
    // No account is fixed here: both lines take the item's own account and differ in side and
    // amount, so the document balances only when the WN and MA amounts of its items do.
    return KrTemplateScheme(kskAccrual, "Rozliczenia międzyokresowe", "", "PK", true, 10,
                     "Miesiąc rozliczeń międzyokresowych według harmonogramów: każda pozycja między kontem kosztów albo "
                     "przychodów a kontem rozliczenia, jednym dokumentem PK na miesiąc, jak „Zaksięguj miesiąc”.",
                     {{ksDebit, "{KONTO_POZYCJI}", "WN", "{POZYCJA}", ksrLine}, {ksCredit, "{KONTO_POZYCJI}", "MA", "{POZYCJA}", ksrLine}});
}

TKrScheme TKrSourceSchemes::DepreciationTemplate(const QString& ANonDeductible)
{
    // Owns the bytes that the second scheme line points to, so it has to outlive the
    // KrTemplateScheme call.
    const QByteArray n = ANonDeductible.toUtf8();
    // The groups balance separately. Depreciation of 1000 on fixed assets and 200 on intangibles,
    // 150 of it non-deductible, debits 400 with 1050 and ANonDeductible with 150 against credits
    // of 1000 on 070 and 200 on 071. Disposing of an asset worth 10000 with 7000 written off
    // debits 070 with 7000 and 761 with the net 3000 against 10000 on 010.
    TKrScheme s = KrTemplateScheme(
        kskDepreciation, "Amortyzacja i środki trwałe", "", "ST", true, 10,
        "Odpisy amortyzacyjne (część niebędąca kosztem podatkowym na koncie NKUP), odpisy aktualizujące i ich rozwiązanie, zbycie "
        "i likwidacja, przyjęcie środka trwałego w budowie (OT) i rozchód nakładów.",
        {{ksDebit, "400", "AMORTYZACJA_ST + AMORTYZACJA_WNIP - AMORTYZACJA_NKUP", "Amortyzacja {NUMER}"},
         {ksDebit, n.constData(), "AMORTYZACJA_NKUP", "Amortyzacja niebędąca kosztem podatkowym {NUMER}"},
         {ksCredit, "070", "AMORTYZACJA_ST", "Umorzenie środków trwałych {NUMER}"},
         {ksCredit, "071", "AMORTYZACJA_WNIP", "Umorzenie wartości niematerialnych i prawnych {NUMER}"},
         {ksDebit, "761", "ODPIS_AKTUALIZUJACY_ST + ODPIS_AKTUALIZUJACY_WNIP", "Odpis aktualizujący {NUMER}"},
         {ksCredit, "070", "ODPIS_AKTUALIZUJACY_ST", "Odpis aktualizujący środków trwałych {NUMER}"},
         {ksCredit, "071", "ODPIS_AKTUALIZUJACY_WNIP", "Odpis aktualizujący WNiP {NUMER}"},
         {ksDebit, "070", "ROZWIAZANIE_ODPISU_ST", "Rozwiązanie odpisu aktualizującego {NUMER}"},
         {ksDebit, "071", "ROZWIAZANIE_ODPISU_WNIP", "Rozwiązanie odpisu aktualizującego {NUMER}"},
         {ksCredit, "760", "ROZWIAZANIE_ODPISU_ST + ROZWIAZANIE_ODPISU_WNIP", "Rozwiązanie odpisu aktualizującego {NUMER}"},
         {ksDebit, "070", "LIKWIDACJA_UMORZENIE_ST", "Umorzenie zbytego środka trwałego {NUMER}"},
         {ksDebit, "071", "LIKWIDACJA_UMORZENIE_WNIP", "Umorzenie zbytej WNiP {NUMER}"},
         {ksDebit, "761", "LIKWIDACJA_NETTO_ST + LIKWIDACJA_NETTO_WNIP", "Wartość netto zbytych środków {NUMER}"},
         {ksCredit, "010", "LIKWIDACJA_WARTOSC_ST", "Zbycie, likwidacja środka trwałego {NUMER}"},
         {ksCredit, "020", "LIKWIDACJA_WARTOSC_WNIP", "Zbycie, likwidacja WNiP {NUMER}"}});
    s.Lines += DisposalVatLines();
    // Serves just as a carrier for its four lines, hence the empty name and description.
    const TKrScheme rest = KrTemplateScheme(kskDepreciation, "", "", "ST", true, 10, "",
                                     {{ksDebit, "010", "PRZYJECIE_ST", "Przyjęcie środka trwałego z budowy (OT) {NUMER}"},
                                      {ksCredit, "080", "PRZYJECIE_ST", "Przyjęcie środka trwałego z budowy (OT) {NUMER}"},
                                      {ksDebit, "761", "ROZCHOD_BUDOWY", "Rozchód nakładów na środek trwały w budowie {NUMER}"},
                                      {ksCredit, "080", "ROZCHOD_BUDOWY", "Rozchód nakładów na środek trwały w budowie {NUMER}"}});
    s.Lines += rest.Lines;
    // The three parts were built separately, so the joined list is numbered afresh: 15 lines, the
    // two VAT lines as 16 and 17, then four more up to 21.
    for (int i = 0; i < s.Lines.size(); ++i)
        s.Lines[i].Order = i + 1;
    return s;
}

TKrSchemeLines TKrSourceSchemes::DisposalVatLines()
{
    // Shared by the full template and by the upgrade of older copies in Install, which recognises
    // these lines by ZBYCIE_VAT; renaming that amount here alone would make it append them again
    // on each run.
    return KrTemplateScheme(kskDepreciation, "", "", "ST", true, 10, "",
                     {{ksDebit, "761", "ZBYCIE_VAT", "VAT należny od wycofania, darowizny środka trwałego {NUMER}"},
                      {ksCredit, "222", "ZBYCIE_VAT", "VAT należny od wycofania, darowizny środka trwałego {NUMER}"}})
        .Lines;
}

TKrSchemes TKrSourceSchemes::Templates(TKrUnitType AUnitType)
{
    // The choice between 400 and 408 goes with the NKUP row of CategoryAccounts, which leaves 408
    // out for non-profit units; change both together.
    return {VatSettlementTemplate(SrcWith224(AUnitType)), SelfChargedPurchaseTemplate(), CashTemplate(),
            DepreciationTemplate(AUnitType == kutNonProfit ? QStringLiteral("400") : QStringLiteral("408")), AccrualTemplate()};
}

TKrCategoryAccounts TKrSourceSchemes::CategoryAccounts(TKrUnitType AUnitType)
{
    struct TRow {
        TKrCategoryKind Kind;
        const char* Code;
        const char* Account;
        const char* Description;
        bool Included;
    };
    // The last column decides by unit type whether a row is offered. Micro units get four rows,
    // without 845, non-profit ones four, without 408, and the other types all five.
    const TRow rows[] = {
        {kckPurchaseCost, "SRODKI_TRWALE", "010", "Zakup środka trwałego (przyjęcie do używania)", true},
        {kckPurchaseCost, "WNIP", "020", "Zakup wartości niematerialnej i prawnej", true},
        {kckPurchaseCost, "NKUP", "408", "Wydatek niebędący kosztem uzyskania przychodu", AUnitType != kutNonProfit},
        {kckRevenue, "ZALICZKI", "845", "Zaliczki otrzymane (rozliczenia międzyokresowe przychodów)", AUnitType != kutMicro},
        {kckRevenue, "ZBYCIE_ST", "760", "Sprzedaż środka trwałego, WNiP (pozostałe przychody operacyjne)", true},
    };
    TKrCategoryAccounts r;
    for (const TRow& row : rows) {
        if (!row.Included)
            continue;
        TKrCategoryAccount a;
        InitKrCategoryAccount(a, 0, row.Kind);
        a.Code = QString::fromLatin1(row.Code);
        a.AccountNumber = QString::fromLatin1(row.Account);
        // The descriptions contain Polish letters and need UTF-8; the codes and account numbers
        // are plain ASCII.
        a.Description = QString::fromUtf8(row.Description);
        r.append(a);
    }
    return r;
}

void TKrSourceSchemes::RegisterTemplates()
{
    // Hands over the functions rather than finished lists, so the variants can be built for
    // whichever unit type is asked for.
    TKrStandardSchemes::RegisterProvider(QString::fromLatin1(ProviderName), &TKrSourceSchemes::Templates,
                                         &TKrSourceSchemes::CategoryAccounts, {});
}

void TKrSourceSchemes::UnregisterTemplates() { TKrStandardSchemes::UnregisterProvider(QString::fromLatin1(ProviderName)); }

TKrSchemeInstallCounts TKrSourceSchemes::Install(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, qint32 ACompanyId,
                                                 const QString& AUser)
{
    if (!ABooks || !ASchemes)
        throw EArgumentNilException(
            QString::fromUtf8("Instalacja schematów źródeł wymaga repozytoriów ksiąg i schematów."));
    TKrSchemeInstallCounts counts;
    // What this provider offers depends on the unit type alone; the company gets it by its chart below.
    const QStringList own{QString::fromLatin1(ProviderName)};
    const TKrUnitType unitType = ASchemes->CompanyUnitType(ACompanyId);
    // Without the exclusion a small unit whose chart lacks 224 would get the VAT settlement that
    // posts to it, and the check by kind below would then keep the fitting one out.
    counts.StandardSchemes = ASchemes->InstallStandardSchemes(ACompanyId, unitType, AUser, own);
    counts.StandardCategoryAccounts = ASchemes->InstallStandardCategoryAccounts(ACompanyId, unitType, AUser, own);

    TKrYear year;
    const bool hasYear = SrcLatestYear(*ABooks, ACompanyId, year);
    // Without a year no account counts as existing: the VAT settlement is the one without 224,
    // non-deductible depreciation goes to 400, and no source category account is saved.
    auto accountExists = [&](const QString& ANumber) {
        TKrAccount account;
        return hasYear && ABooks->FindAccountByNumber(year.Id, ANumber, account);
    };

    // Read after the standard installation, so that what it has just saved counts as present. The
    // list is not refreshed by the saves below.
    const TKrSchemes schemes = ASchemes->GetSchemes(ACompanyId);
    // Takes a copy, so the company is set without touching the caller's scheme. Replaced and
    // extended schemes are counted along with new ones.
    auto save = [&](TKrScheme AScheme) {
        AScheme.CompanyId = ACompanyId;
        ASchemes->SaveScheme(AScheme, AUser);
        ++counts.SourceSchemes;
    };
    // One scheme of this kind is enough to skip the step, whatever its name, as for cash and
    // accruals below.
    if (TKrSchemeArrayHelper::OfSource(schemes, kskVat, false).isEmpty())
        save(VatSettlementTemplate(accountExists(QStringLiteral("224"))));
    const TKrScheme selfCharged = SelfChargedPurchaseTemplate();
    // Checked by name and not by kind, because this scheme covers only self-charged invoices and
    // shares its kind with the schemes for ordinary purchases.
    if (!SrcHasNamed(schemes, kskPurchaseInvoice, selfCharged.Name))
        save(selfCharged);
    // An inactive cash scheme counts: the user switched it off on purpose.
    if (TKrSchemeArrayHelper::OfSource(schemes, kskCash, false).isEmpty())
        save(CashTemplate());
    if (TKrSchemeArrayHelper::OfSource(schemes, kskAccrual, false).isEmpty())
        save(AccrualTemplate());

    // An older depreciation scheme: the lone three-line standard one is replaced in place; a copy of the
    // template without the disposal-VAT lines gets them.
    const TKrSchemes depreciation = TKrSchemeArrayHelper::OfSource(schemes, kskDepreciation, false);
    const QString depreciationName = QString::fromUtf8("Amortyzacja i środki trwałe");
    if (!SrcHasNamed(schemes, kskDepreciation, depreciationName)) {
        TKrScheme t = DepreciationTemplate(accountExists(QStringLiteral("408")) ? QStringLiteral("408") : QStringLiteral("400"));
        // Name, line count and being the only one must all fit before a stored scheme is
        // overwritten. A company with other depreciation schemes keeps them and gets no template,
        // since the branch below needs an empty list.
        if (depreciation.size() == 1 && KrSameAsciiText(depreciation.first().Name.trimmed(), QStringLiteral("Amortyzacja"))
            && depreciation.first().Lines.size() == 3) {
            // Id and Version tie the save to the stored scheme, and Active is carried over so that
            // one switched off stays off.
            t.Id = depreciation.first().Id;
            t.Version = depreciation.first().Version;
            t.Active = depreciation.first().Active;
            save(t);
        } else if (depreciation.isEmpty()) {
            save(t);
        }
    }
    // Works on the list read earlier, so a scheme replaced above still appears under its old name
    // and is passed over here.
    for (TKrScheme d : depreciation) {
        if (!KrSameAsciiText(d.Name.trimmed(), depreciationName))
            continue;
        // Looks for the amount in any line instead of at positions 16 and 17, so a copy whose
        // lines were moved or edited is not given them twice.
        bool hasVat = false;
        for (const TKrSchemeLine& l : d.Lines)
            hasVat = hasVat || l.AmountExpression.contains(QStringLiteral("ZBYCIE_VAT"), Qt::CaseInsensitive);
        if (hasVat)
            continue;
        // The lines go to the end here: a 19-line copy gets them as 20 and 21. The new numbers
        // follow the list and replace whatever Order held before.
        d.Lines += DisposalVatLines();
        for (int i = 0; i < d.Lines.size(); ++i)
            d.Lines[i].Order = i + 1;
        save(d);
    }

    for (TKrCategoryAccount a : CategoryAccounts(ASchemes->CompanyUnitType(ACompanyId))) {
        TKrCategoryAccount found;
        // A stored category account keeps the account it has. One whose account is not in the
        // latest chart, such as ZALICZKI without 845, is skipped and can be saved by a later run
        // once the account exists.
        if (ASchemes->FindCategoryAccount(ACompanyId, a.Kind, a.Code, found) || !accountExists(a.AccountNumber))
            continue;
        a.CompanyId = ACompanyId;
        ASchemes->SaveCategoryAccount(a, AUser);
        ++counts.SourceCategoryAccounts;
    }
    return counts;
}
