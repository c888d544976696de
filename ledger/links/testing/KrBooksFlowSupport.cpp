/*
 * Builds the shared ground for tests that follow business documents into the ledger: a company
 * with an administrator, open books for 2026 and repositories on one test database. The
 * constructor saves the company first, because the books and the repositories need its Id. The
 * helpers then save contractors, invoices, purchases and VAT settings through the real
 * repositories, while bank operations and the statement are only built in memory for the test to
 * use. MarchTurnovers and Count read back what the flow left in the database.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "finance/statements/uBankStatementRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ledger/links/uKrLinkSetup.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/register/uVatSettingsValidation.h"

namespace {

bool KrFlowModulesRegistered()
{
    // The chain stops at the first registration that returns false, leaving the later ones undone
    // and FRegistered false.
    return RegisterKrMigrations() && RegisterKrJournalMigrations() && RegisterKrSchemeMigrations()
        && RegisterKrSourceSettingsMigrations() && RegisterContractorMigrations() && RegisterTransferMigrations()
        && RegisterInvoiceMigrations() && RegisterPurchaseMigrations() && RegisterBankStatementMigrations()
        && RegisterVatRegisterMigrations() && RegisterVatSettingsMigrations();
}

} // namespace

// Amounts come as text, so they become Currency without passing through a binary double.
Currency KrMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

TKrTurnover KrTurnoverOf(const TKrTurnovers& ATurnovers, const QString& ANumber)
{
    for (const TKrTurnover& t : ATurnovers)
        if (t.AccountNumber == ANumber)
            return t;
    // An account without turnovers gives a default record, so a mistyped number looks the same as
    // an account with no movement.
    return TKrTurnover();
}

// The modules' migrations must be registered before the database is built: FRegistered comes first.
KrBooksFlowTest::KrBooksFlowTest() : FRegistered(KrFlowModulesRegistered())
{
    InitCompany(Firm, TCompanyKind::ckBusiness);
    Firm.ShortName = QStringLiteral("Gamma");
    Firm.Name = QStringLiteral("Gamma sp. z o.o.");
    Firm.Nip = QStringLiteral("5260250274");
    Companies.Save(Firm);
    Admin.Id = 1;
    Admin.Login = QStringLiteral("admin");
    Admin.FullName = QStringLiteral("Administrator");
    Admin.IsAdmin = true;
    // The context gets its company and user before the books setup, which works through that
    // context.
    Context.SetCompany(Firm);
    Context.SetUser(Admin);
    // Year is kept because the turnover query needs its Id.
    Year = TKrBooksSetup::Execute(&Context, TKrBooksSetup::DefaultOptions(Firm.Id, EncodeDate(2026, 1, 1)), Admin.Login).Year;
    Invoices = std::make_unique<TInvoiceRepository>(&Db.Connection(), Firm.Id);
    Purchases = std::make_unique<TPurchaseRepository>(&Db.Connection(), Firm.Id);
    Contractors = std::make_unique<TContractorRepository>(&Db.Connection(), Firm.Id);
    // The default series are ensured here, before a test issues its first invoice.
    Invoices->EnsureDefaultSeries();
}

KrBooksFlowTest::~KrBooksFlowTest() { UnregisterKrJournalModule(); }

qint64 KrBooksFlowTest::Count(const QString& ASql) { return KrLinkCount(Db.Connection(), ASql); }

int KrBooksFlowTest::SavedContractor(const QString& AShortName, const QString& ANip)
{
    TContractor c;
    InitContractor(c);
    c.ShortName = AShortName;
    c.Name = AShortName + QStringLiteral(" sp. z o.o.");
    c.TaxId = ANip;
    c.Address.Line1 = QStringLiteral("ul. Polna 1");
    c.Address.Line2 = QStringLiteral("00-001 Warszawa");
    Contractors->Save(c, QString());
    // The Id is read after Save, and the invoice helpers use it to load the contractor again.
    return c.Id;
}

TInvoice KrBooksFlowTest::IssuedInvoice(TDateTime AIssue, int AContractor, const QString& AName, const QString& AUnit,
                                        const char* ANet, TDateTime ASale)
{
    TContractor buyer;
    Contractors->FindById(AContractor, buyer);
    TInvoice inv = NewInvoice(Firm.Id, TInvoiceKind::ikVat, AIssue);
    // A sale date of 0 means the sale took place on the issue date.
    inv.SaleDate = ASale != 0 ? ASale : AIssue;
    inv.ContractorId = AContractor;
    TInvoiceParty seller;
    seller.TaxId = Firm.Nip;
    seller.TaxIdCountry = QStringLiteral("PL");
    seller.Name = Firm.Name;
    seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa"), QString()};
    inv.SetParty(TInvoicePartyKind::ipkSeller, seller);
    TInvoiceParty party = PartyFromContractor(buyer, TPartyRole::rlOther);
    // The contractor link and country are set after the conversion, so they hold whatever
    // PartyFromContractor returned.
    party.ContractorId = AContractor;
    party.Address.CountryCode = QStringLiteral("PL");
    inv.SetParty(TInvoicePartyKind::ipkBuyer, party);
    TInvoiceLine line;
    line.LineNo = 1;
    line.Name = AName;
    line.UnitName = AUnit;
    // With a quantity of 1 the unit price equals the line value: "100.00" gives 100.0 as the price
    // and 100.00 as the net value.
    line.Quantity = 1;
    line.NetPrice = KrMoney(ANet).ToDouble();
    line.NetValue = KrMoney(ANet);
    line.VatRate = QStringLiteral("23");
    inv.Lines.append(line);
    Invoices->Save(inv, Admin.Login);
    // Issue works on the saved invoice by its Id, and the caller gets what Issue returns, not the
    // local draft.
    return Invoices->Issue(inv.Id, Admin.Login);
}

TPurchaseInvoice KrBooksFlowTest::PurchaseToCheck(TDateTime AIssue, TDateTime AReceipt, int AContractor, const QString& AName,
                                                  const char* ANet, const char* AVat)
{
    TContractor supplier;
    Contractors->FindById(AContractor, supplier);
    TPurchaseInvoice p = NewPurchaseInvoice(Firm.Id, AIssue);
    p.State = TPurchaseState::pstToCheck;
    // The number is fixed, so two purchases made by this helper in one test share it.
    p.Number = QStringLiteral("FS/17/2026");
    p.ContractorId = AContractor;
    p.SupplierName = supplier.Name;
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = supplier.TaxId;
    p.IssueDate = AIssue;
    p.PurchaseDate = AIssue;
    p.ReceiptDate = AReceipt;
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    // Net and VAT are both given by the caller; the VAT is not worked out here from the 23 rate,
    // so a test can pass a rounded amount of its own.
    TPurchaseLine line = MakePurchaseLine(AName, QStringLiteral("23"), KrMoney(ANet), KrMoney(AVat), TPurchaseLineUse::pluCost);
    line.CostKind = TPurchaseCostKind::pckOther;
    p.Lines = {line};
    // The line is in place and the amounts are emptied before Recalculate, so it starts from this
    // single line with no leftover amounts.
    p.Amounts.clear();
    p.Recalculate();
    Purchases->Save(p, Admin.Login);
    return p;
}

void KrBooksFlowTest::SaveVatSettings()
{
    TVatSettingsRepository vatSettings(&Db.Connection());
    TVatSettings settings;
    // The settings and their validation context start on 1 January 2026, the day the books open;
    // keep the three dates together.
    TVatSettings::Init(settings, Firm.Id, EncodeDate(2026, 1, 1));
    settings.TaxOfficeCode = QStringLiteral("1471");
    TVatSettingsContext vatContext = TVatSettingsContext::Create(EncodeDate(2026, 1, 1));
    vatContext.HasPreviousYearData = true;
    vatSettings.SaveVat(settings, vatContext);
}

// Both period arguments are 3, which limits the range to March.
TKrTurnovers KrBooksFlowTest::MarchTurnovers() { return Context.Journals().GetTurnovers(Firm.Id, Year.Id, 3, 3, false); }

TBankStatement KrBooksFlowTest::MarchBankStatement(int* AAccountId)
{
    TTransferRepository transfers(&Db.Connection());
    TCompanyBankAccount account;
    account.CompanyId = Firm.Id;
    account.Name = QStringLiteral("Rachunek bieżący");
    account.AccountNumber = QStringLiteral("61 1090 1014 0000 0712 1981 2874");
    account.CurrencyCode = QStringLiteral("PLN");
    account.Active = true;
    transfers.SaveAccount(account);
    // The account is saved either way; its Id is handed out only to a caller that passes a
    // pointer.
    if (AAccountId)
        *AAccountId = account.Id;
    TBankStatement statement;
    // This is the number of the account saved above, with the PL prefix and without spaces. A
    // change to one spelling must be made in the other too, or the statement no longer refers to
    // that account.
    statement.Account = QStringLiteral("PL61109010140000071219812874");
    statement.Number = QStringLiteral("3/2026");
    statement.CurrencyCode = QStringLiteral("PLN");
    return statement;
}

TBankOperation KrBooksFlowTest::BankOperation(TDateTime ADate, const char* AAmount, const QString& ATitle, char AKey,
                                              const QString& ACounterparty)
{
    TBankOperation op;
    // Both dates are the same, so a test that needs them to differ must change one afterwards.
    op.ValueDate = op.BookingDate = ADate;
    op.Amount = KrMoney(AAmount);
    op.CounterpartyName = ACounterparty;
    op.Title = ATitle;
    // The key is one character repeated 64 times, so 'a' gives 64 letters a. Operations meant to
    // be distinct need different AKey values.
    op.Key = QString(64, QLatin1Char(AKey));
    return op;
}
