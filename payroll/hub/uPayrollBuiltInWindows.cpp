/*
 * Describes the hub's own windows in one table and holds the functions that create them.
 * PayrollBuiltInEntries turns the table into catalog entries; when one is opened, its function
 * gets the context of the session, builds the form with the company and the user's rights,
 * connects it to the services and gives it to the caller. The forms work on plain pointers to
 * shared services, so each service is bound to its window before the window is handed over. The
 * functions for transfers and indicators use their service unchecked and rely on the entry's Check
 * having passed.
 */
#include "payroll/hub/uPayrollBuiltInWindows.h"

#include "db/uLogger.h"
#include "efiling/uPelvanEDeclarations.h"
#include "finance/transfers/uTransferRepository.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTaxMicroAccount.h"
#include "platform/rtl/Format.h"
#include "payroll/contracts/windows/uCivilContractsForm.h"
#include "payroll/contracts/windows/uContractBillPrint.h"
#include "payroll/contracts/windows/uContractPayerSettingsForm.h"
#include "payroll/contracts/windows/uContractPersonsForm.h"
#include "payroll/contracts/windows/uPayComponentCatalogForm.h"
#include "payroll/contracts/windows/uPayrollOpeningForm.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/declarations/uPayStarter.h"
#include "payroll/hr/windows/uEmploymentHistoryForm.h"
#include "payroll/hr/windows/uEmploymentDocumentsForm.h"
#include "payroll/hr/windows/uOccasionalRemoteWorkForm.h"
#include "payroll/hr/windows/uWageHistoryForm.h"
#include "payroll/additions/windows/uBonusesForm.h"
#include "payroll/additions/windows/uDeductionsForm.h"
#include "payroll/additions/windows/uHolidayBenefitForm.h"
#include "payroll/additions/windows/uSocialFundForm.h"
#include "payroll/additions/windows/uJubileeForm.h"
#include "payroll/additions/windows/uPpkForm.h"
#include "payroll/hr/windows/uParentalRightsForm.h"
#include "payroll/medical/windows/uMedicalDutyForm.h"
#include "payroll/teachers/windows/uTeachersForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uWorkSchedulesForm.h"
#include "refdata/indicators/uIndicatorService.h"
#include "refdata/windows/uIndicatorsForm.h"
#include "ui/uAppMdi.h"

#include <memory>

namespace {

using enum TAppIcon;

// Codes of the functions whose rights open the windows. A row may list several, and then a right
// to one of them is enough.
const QString ContractsCode = QStringLiteral("CIVIL_CONTRACTS");
const QString DeclarationsCode = QStringLiteral("CIVIL_CONTRACT_DECLARATIONS");
const QString EmploymentCode = QStringLiteral("EMPLOYMENT_CONTRACTS");
const QString PayrollsCode = QStringLiteral("PAYROLLS");

// One window of the hub, in the order of its group's buttons; what it leaves out is as MakePayrollWindowEntry
// gives it.
struct TPayrollBuiltInRow {
    // The texts are UTF-8, with Polish letters in them, and have to be read with fromUtf8 when the
    // entry is made.
    const char* Key;
    const char* Caption;
    TPayrollRibbonGroup Group;
    TAppIcon Icon;
    QStringList Functions;
    const char* Hint;
    TPayrollWindowCreateFunc Create;
    // The rows are filled by position, so these last fields must keep their order. A row ends
    // where the defaults suit it: the pay components give just pwkModal, while the transfers give
    // all four to reach Check.
    TPayrollWindowKind Kind = pwkTab;
    bool Shared = false;
    bool RequiresCompany = true;
    // Returns an empty text when the window may open and otherwise the reason why not; null means
    // there is nothing to check.
    TPayrollWindowCheckFunc Check = nullptr;
};

// Guards CreateTransfers, which uses the transfer service without asking whether it is there.
QString TransfersAvailable(const TPayrollWindowContext& AContext)
{
    return AContext.Data.Transfers ? QString() : QStringLiteral("Przelewy są niedostępne - program nie ma modułu przelewów.");
}

// Guards CreateIndicators in the same way, as that function writes to the service at once.
QString IndicatorsAvailable(const TPayrollWindowContext& AContext)
{
    return AContext.Data.Indicators ? QString() : QStringLiteral("Wskaźniki nie są dostępne - brak połączenia z bazą danych.");
}

// Joins two parts with a space and cuts the result to AMax characters. Trimming removes the space
// left by an empty part: "Jan" and "" give "Jan", and two empty parts give an empty text.
QString PayrollTrimmedPart(const QString& AFirst, const QString& ASecond, int AMax)
{
    return (AFirst + QLatin1Char(' ') + ASecond).trimmed().left(AMax);
}

// A payroll window of the company for the user's payroll rights, from today, that keeps the session's payroll
// store alive as long as it is open.
template <class TForm>
QWidget* CreateCompanyPayrollTab(const TPayrollWindowContext& AContext)
{
    // The unique_ptr owns the form until it is complete, so an exception on the way deletes it;
    // release() then hands it to the caller.
    auto form = std::make_unique<TForm>(nullptr, AContext.Data.Payroll.get(), AContext.Company, AContext.PayrollAccess(), 0);
    // The form got a plain pointer. Binding the shared one keeps the payroll from being deleted
    // under an open window when the session drops it, for example on Unlink.
    TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

} // namespace

// The order of the rows within a group is the order of its buttons, and the key is what other code
// opens a window by. The table is built anew at every call.
TPayrollWindowEntries PayrollBuiltInRows()
{
    // Read a row as key, caption, group, icon, function codes, hint and creating function, then
    // the optional kind, shared, company and check. The indicators end with pwkTab, true, false,
    // IndicatorsAvailable: a shared tab that needs no company but does need its service.
    const TPayrollBuiltInRow table[] = {
        {"PELVAN_OSOBY", "Osoby", prgStaff, aiContractor, {ContractsCode, EmploymentCode},
         "Pracownicy i wykonawcy umów: dane osobowe i adres, urząd skarbowy, oddział NFZ, oświadczenia do ZUS i PIT",
         CreatePersons},
        {"PELVAN_UMOWY_O_PRACE", "Umowy o pracę", prgStaff, aiUsers, {EmploymentCode},
         "Umowy o pracę: rodzaj, etat, wynagrodzenie, koszty, zmiany warunków (aneksy)",
         CreateEmploymentContracts},
        {"PELVAN_NIEOBECNOSCI", "Nieobecności", prgStaff, aiUser, {EmploymentCode},
         "Nieobecności pracowników: zwolnienia lekarskie (wynagrodzenie chorobowe, zasiłki z ZUS), opieka, urlopy "
         "macierzyńskie i bezpłatne",
         CreateAbsences},
        {"PELVAN_CZAS_PRACY", "Czas pracy", prgStaff, aiCalendar, {EmploymentCode},
         "Harmonogramy czasu pracy (system podstawowy i równoważny - zmiany do 12 godz.), kontrola przepisów, karta "
         "ewidencji, nadgodziny i praca w nocy",
         CreateWorkSchedules},
        {"PELVAN_UPRAWNIENIA_RODZICIELSKIE", "Uprawnienia rodzicielskie", prgStaff, aiFamily, {EmploymentCode},
         "Ochrona pracownic w ciąży i karmiących piersią oraz rodziców dzieci do 8 lat: okresy ciąży i karmienia, przerwy "
         "na karmienie (art. 187 KP), dzieci, zgody na nadgodziny, pracę w nocy, delegowanie i pracę ponad 8 godz. (art. "
         "148, 178 KP)",
         CreateParentalRights},
        {"PELVAN_DYZURY_MEDYCZNE", "Dyżury medyczne", prgStaff, aiMedical, {EmploymentCode},
         "Personel medyczny: grafik dyżurów z wynagrodzeniem (art. 95 ustawy o działalności leczniczej), norma 7 godz. 35 "
         "min, zgody na pracę ponad 48 godz. (opt-out), kontrola odpoczynku i limitów",
         CreateMedicalDuties},
        {"PELVAN_NAUCZYCIELE", "Nauczyciele", prgStaff, aiSchool, {EmploymentCode},
         "Nauczyciele (Karta Nauczyciela): wymiar zajęć, plan tygodniowy, godziny ponadwymiarowe i doraźne zastępstwa "
         "(art. 35 KN), karta pracy, dni bez zajęć; wypłata na liście płac",
         CreateTeachers},
        {"PELVAN_LISTY_PLAC", "Listy płac", prgPay, aiBilling, {PayrollsCode},
         "Listy płac za miesiąc: składniki wynagrodzenia, składki ZUS, zaliczka PIT, zatwierdzenie, wydruk listy i pasków "
         "wypłaty",
         CreatePayrolls},
        {"PELVAN_PPK", "PPK", prgPay, aiPiggyBank, {PayrollsCode},
         "Pracownicze Plany Kapitałowe: uczestnicy, dokumenty (deklaracje rezygnacji, wnioski, oświadczenia, informacje), "
         "wypłaty transferowe, zwroty wpłat, wpłaty miesiąca według instytucji, osoby do zapisania, ponowne wpłaty co 4 "
         "lata, ustawienia firmy",
         CreatePpk},
        {"PELVAN_POTRACENIA", "Potrącenia", prgPay, aiMinus, {PayrollsCode},
         "Potrącenia z wynagrodzenia: komornik (alimenty i inne należności), zaliczki, kary, potrącenia dobrowolne; "
         "granice i kwoty wolne (art. 87-91 KP), historia",
         CreateDeductions},
        {"PELVAN_PREMIE", "Premie", prgPay, aiAdd, {PayrollsCode},
         "Premie regulaminowe i uznaniowe: rodzaje premii (miesięczne, kwartalne, roczne, jednorazowe; kwota albo % "
         "wynagrodzenia zasadniczego), premie pojedynczo i grupowo, zestawienie",
         CreateBonuses},
        {"PELVAN_NAGRODY_JUBILEUSZOWE", "Nagrody jubileuszowe", prgPay, aiSuccess, {PayrollsCode},
         "Nagrody jubileuszowe: progi z regulaminu, staż pracy z wcześniejszymi okresami, prognoza na 2 miesiące z kosztem "
         "pracodawcy, wypłata na liście płac",
         CreateJubilee},
        {"PELVAN_ZFSS", "Fundusz socjalny", prgPay, aiUsers, {PayrollsCode},
         "Zakładowy fundusz świadczeń socjalnych (ZFŚS): odpis i wpłaty z terminami, saldo, regulamin z progami "
         "dochodowymi, oświadczenia, świadczenia (np. wczasy pod gruszą) na liście płac",
         CreateSocialFund},
        {"PELVAN_SWIADCZENIE_URLOPOWE", "Świadczenie urlopowe", prgPay, aiVehicle, {PayrollsCode},
         "Świadczenie urlopowe pracodawcy, który nie tworzy ZFŚS: kwota roku, uprawnieni z urlopem co najmniej 14 dni, "
         "wypłata na liście płac",
         CreateHolidayBenefits},
        {"PELVAN_SLOWNIK_SKLADNIKOW", "Słownik składników", prgPay, aiSettings, {EmploymentCode, PayrollsCode},
         "Słownik składników wynagrodzenia firmy: premie, dodatki, nagrody - sposób wyliczenia (kwota, % wynagrodzenia, % za "
         "lata stażu), cechy (ZUS, PIT, podstawa chorobowego), składniki startowe; wybór na pozycji listy płac i w składnikach "
         "stałych umów o pracę",
         CreatePayComponents, pwkModal},
        {"PELVAN_ZUS_PIT", "ZUS i PIT płatnika", prgPayer, aiVerify, {DeclarationsCode},
         "Raporty imienne i sumy DRA za miesiąc, zgłoszenia do ZUS i RUD, plik KEDU, PIT-4R, PIT-8AR, PIT-11, płatności "
         "miesiąca",
         CreatePayerDeclarations},
        {"PELVAN_PRZELEWY", "Przelewy", prgPayer, aiBilling, {QStringLiteral("TRANSFERS")},
         "Przelewy wynagrodzeń, składek ZUS i podatku, rachunki firmy, pliki dla banku",
         CreateTransfers, pwkTab, true, true, TransfersAvailable},
        {"PELVAN_USTAWIENIA_PLATNIKA", "Ustawienia płatnika", prgPayer, aiSettings,
         {ContractsCode, DeclarationsCode, EmploymentCode, PayrollsCode},
         "Urząd skarbowy płatnika (PIT-4R, PIT-8AR), PESEL właściciela (dokumenty ZUS), termin wypłaty wynagrodzeń",
         CreatePayerSettings, pwkModal},
        {"PELVAN_UMOWY", "Umowy", prgContracts, aiEdit, {ContractsCode},
         "Umowy zlecenia i o dzieło: kwota albo stawka godzinowa, prawa autorskie, zgłoszenia ZUS i RUD",
         CreateCivilContracts},
        {"PELVAN_RACHUNKI", "Rachunki", prgContracts, aiBilling, {ContractsCode},
         "Rachunki do umów: wyliczenie składek ZUS i zaliczki PIT, zatwierdzenie, wydruk",
         CreateContractBills},
        {"INDICATORS", "Wskaźniki", prgRegisters, aiExchangeRate, {QStringLiteral("INDICATORS")},
         "Stawki składek ZUS, minimalne wynagrodzenie i stawka godzinowa, progi i limity podatkowe",
         CreateIndicators, pwkTab, true, false, IndicatorsAvailable},
    };
    TPayrollWindowEntries rows;
    for (const TPayrollBuiltInRow& row : table) {
        TPayrollWindowEntry entry = MakePayrollWindowEntry(QString::fromUtf8(row.Key), QString::fromUtf8(row.Caption),
                                                           QString::fromUtf8(row.Hint), row.Icon, row.Group, row.Functions, row.Create);
        // These four are not arguments of MakePayrollWindowEntry and are set from the row
        // afterwards, so for the built-in windows the defaults of TPayrollBuiltInRow are the ones
        // that count.
        entry.Kind = row.Kind;
        entry.Shared = row.Shared;
        entry.RequiresCompany = row.RequiresCompany;
        entry.Check = row.Check;
        rows << entry;
    }
    return rows;
}

// Leaves out rows without a creating function, so what reaches the catalog from here can be
// opened.
TPayrollWindowEntries PayrollBuiltInEntries()
{
    TPayrollWindowEntries entries;
    for (const TPayrollWindowEntry& row : PayrollBuiltInRows())
        if (row.CreateForm) entries.append(row);
    return entries;
}

// Returns a function and reads nothing yet: the persons are fetched at each call, so people added
// while the transfers window is open are found. The repository is captured as a plain pointer and
// must live as long as the function is used; CreateTransfers sees to that by binding the payroll
// to the window.
TTransferRecipientsFunc PersonRecipients(TCivilContractRepository* APersons, qint32 ACompanyId)
{
    return [APersons, ACompanyId] {
        TTransferRecipients recipients;
        // Without a persons register the list is simply empty, and transfers can still be opened.
        if (!APersons) return recipients;
        for (const TContractPerson& person : APersons->GetPersons(ACompanyId, false)) {
            // A person without a bank account can't receive a transfer; an account of spaces
            // counts as none.
            if (person.BankAccount.trimmed().isEmpty()) continue;
            TTransferRecipient recipient;
            // The name is cut to 70 characters and each address line to 35. A street of 40
            // characters with the number 5 keeps the first 35 characters of the street.
            recipient.Name = PayrollTrimmedPart(person.FirstName, person.LastName, 70);
            recipient.Address1 = PayrollTrimmedPart(person.Street, person.HouseNumber, 35);
            recipient.Address2 = PayrollTrimmedPart(person.PostalCode, person.City, 35);
            recipient.AccountNumber = person.BankAccount;
            recipients.push_back(recipient);
        }
        return recipients;
    };
}

// May be called just after TransfersAvailable has answered with an empty text, since the service
// is used in the second line.
QWidget* CreateTransfers(const TPayrollWindowContext& AContext)
{
    const std::shared_ptr<TTransferService> service = AContext.Data.Transfers;
    // The login is set on the service, not on the form. Windows that share the service share this
    // login too, so it is set again whenever one of them is created.
    service->SetCurrentUser(AContext.User.Login);
    const QString caption = AContext.Company.ShortName + QStringLiteral(" (NIP ") + AContext.Company.NipText() + QLatin1Char(')');
    auto form = std::make_unique<TfrmTransfers>();
    form->Initialize(service.get(), AContext.Company.Id, caption, AContext.CanTransfers(),
                     PersonRecipients(AContext.Persons(), AContext.Company.Id));
    // The window keeps what it works on for as long as it is open.
    TAppMdi::BindObject(form.get(), service);
    // The recipients function reads the persons from the payroll's store, so the window keeps that
    // as well. Without a payroll there is nothing to hold.
    if (AContext.Data.Payroll) TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

// Gives the declarations form two functions that belong together: one saves a payment as a
// transfer, the other lists the payments that already have one. The link between them is the
// payment's key, kept in the notes of the transfer. The service is captured as a plain pointer, so
// the caller has to bind it to the form.
void BindPayments(TfrmPayerDeclarations& AForm, TTransferService* ATransfers, qint32 ACompanyId)
{
    AForm.CreatePayment = [ATransfers, ACompanyId](const TPayerPayment& APayment) {
        TTransfer t = ATransfers->NewTransfer(ACompanyId);
        // A tax payment goes to the account worked out from the payer's NIP and carries the
        // identifier, period and form. Other payments bring their own account and leave the tax
        // fields as NewTransfer made them.
        if (IsTaxPaymentKind(APayment.Kind)) {
            t.Kind = TTransferKind::tkTax;
            t.RecipientAccount = TaxMicroAccount(APayment.TaxNip);
            // The type belongs to the identifier in the next line, which is a NIP; the two must
            // change together.
            t.TaxIdentifierType = QStringLiteral("N");
            t.TaxIdentifier = APayment.TaxNip;
            t.TaxPeriod = APayment.TaxPeriod;
            t.TaxForm = APayment.TaxForm;
        } else {
            t.RecipientAccount = APayment.Account;
        }
        t.RecipientName = APayment.RecipientName;
        t.RecipientAddress1 = APayment.RecipientAddress1;
        t.RecipientAddress2 = APayment.RecipientAddress2;
        t.Amount = APayment.Amount;
        t.Title = APayment.Title;
        const TDateTime today = ATransfers->Today();
        // The later of the two days: a payment due on the 20th and made on the 12th is dated the
        // 20th, and one made on the 23rd is dated the 23rd, so the date is not in the past.
        t.ExecutionDate = today < APayment.DueDate ? APayment.DueDate : today;
        // PaymentKeys finds the transfer again by this text and accepts just notes that start with
        // "Pelvan/". A key of another form would be saved but not recognised afterwards.
        t.Notes = APayment.Key;
        ATransfers->Save(t);
    };
    // Cancelled transfers are passed over, so their payments no longer count as made and can be
    // turned into a transfer again. The transfers are read at each call, and the prefix keeps
    // notes of other transfers out of the keys.
    AForm.PaymentKeys = [ATransfers, ACompanyId] {
        TTransferFilter filter;
        filter.CompanyId = ACompanyId;
        QStringList keys;
        for (const TTransfer& t : ATransfers->Repository()->GetTransfers(filter))
            if (t.Status != TTransferStatus::tsCancelled && t.Notes.startsWith(QStringLiteral("Pelvan/")))
                keys << t.Notes;
        return keys;
    };
}

// The company, the login and the right to send are copied into the function and stay as they were
// when the window opened. The repository is a plain pointer that the caller must keep alive.
void BindSends(TfrmPayerDeclarations& AForm, TPayerSendRepository* ASends, const TCompany& ACompany, const QString& ALogin, bool ACanSend)
{
    AForm.SendRepository = ASends;
    AForm.SetSendDocument([ASends, ACompany, ALogin, ACanSend](const QString& ADocument, int AYear, qint32 APersonId, const QString& APersonName,
                                                               bool ACorrection, const QString& AXml) {
        const TPelvanSendRequest request = PelvanSendRequest(ACompany.Id, ADocument, AYear, APersonId, APersonName, ACorrection, AXml);
        // Filled in by the dialog, and read below just when the dialog reports that the document
        // was sent.
        TPayerSend sent;
        const bool done = TfrmPelvanEDeclarationSend::Execute(ASends, ACompany, request, ALogin, ACanSend, sent);
        // The log gets a line for a document that went out, with the environment and the reference
        // number; a dialog that ends without sending leaves no trace here.
        if (done)
            LogInfo(Format(QStringLiteral("Wysłano %s do e-Deklaracji (%s, numer referencyjny %s, użytkownik %s)."), request.Caption(),
                           sent.Environment, sent.ReferenceId, ALogin));
        return done;
    });
    AForm.RequestUpo = [ASends](const TPayerSend& ASend) {
        TPayerSend fresh;
        RefreshPayerSendStatus(fresh, ASends, ASend, nullptr);
        return true;
    };
}

// The order matters: first the values and functions are set on the form, then the payments and
// sends are loaded, so that loading already finds them in place. Transfers and sends are optional,
// and without them the form opens with those functions unset.
QWidget* CreatePayerDeclarations(const TPayrollWindowContext& AContext)
{
    // The payer's rights: the persons' and the payroll's joined to the declarations'.
    const TCivilContractAccess access = AContext.PayerAccess();
    auto form = std::make_unique<TfrmPayerDeclarations>(nullptr, AContext.Data.Payroll.get(), AContext.Company, access, 0);
    // A blank text is not passed on, so the form keeps what it has by itself; the same goes for an
    // empty KEDU version below.
    if (!AContext.Data.ProgramDraInfo.trimmed().isEmpty())
        form->SetProgramDraInfo(AContext.Data.ProgramDraInfo);
    if (!AContext.Data.KeduVersion.isEmpty())
        form->KeduProgram.Version = AContext.Data.KeduVersion;
    // Both are needed, the module and the right to it. Otherwise the form gets no way to create a
    // payment, and the service's current user is left alone.
    if (AContext.Data.Transfers && AContext.CanTransfers()) {
        AContext.Data.Transfers->SetCurrentUser(AContext.User.Login);
        BindPayments(*form, AContext.Data.Transfers.get(), AContext.Company.Id);
        TAppMdi::BindObject(form.get(), AContext.Data.Transfers);
    }
    // Runs with or without transfers, but after BindPayments, so the payment functions are set by
    // the time the payments load.
    form->LoadPayments();
    if (AContext.Data.PayerSends) {
        // The right to send comes from the joined payer rights worked out above and is handed on
        // to the sending dialog.
        BindSends(*form, AContext.Data.PayerSends.get(), AContext.Company, AContext.User.Login, access.CanSendDeclarations());
        TAppMdi::BindObject(form.get(), AContext.Data.PayerSends);
        form->LoadSends();
    }
    TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

// Opens the same register that the employment contracts show as a dialog, here as a window of its
// own with the rights to persons. It isn't given the payroll itself, just the persons' part of it.
QWidget* CreatePersons(const TPayrollWindowContext& AContext)
{
    auto form = std::make_unique<TfrmContractPersons>(nullptr, AContext.Persons(), AContext.Company, AContext.PersonAccess(),
                                                      AContext.Data.TaxOffices, QStringLiteral("Osoby (pracownicy i wykonawcy)"));
    // The persons register lives in the payroll's store.
    if (AContext.Data.Payroll) TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

QWidget* CreatePayerSettings(const TPayrollWindowContext& AContext)
{
    auto form = std::make_unique<TfrmContractPayerSettings>(nullptr, AContext.Persons(), AContext.Company, AContext.PayerAccess(),
                                                            AContext.Data.TaxOffices);
    // The defaults of the program are given before the form is returned, so they are in place when
    // the user first sees it.
    form->ApplyDefaults(AContext.Data.PayerDefaults);
    if (AContext.Data.Payroll) TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

QWidget* CreateCivilContracts(const TPayrollWindowContext& AContext)
{
    auto form = std::make_unique<TfrmCivilContracts>(nullptr, AContext.Persons(), AContext.Company, AContext.ContractAccess(), 0,
                                                     AContext.Data.TaxOffices);
    // The print function is made over the persons' repository, which the payroll bound in the next
    // line keeps alive for as long as the window can print.
    form->PrintProc() = TContractBillPrint::PrintProc(AContext.Persons());
    if (AContext.Data.Payroll) TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

// Works on the same store and the same contract rights as CreateCivilContracts, and its printing
// depends on the bound payroll in the same way.
QWidget* CreateContractBills(const TPayrollWindowContext& AContext)
{
    auto form = std::make_unique<TfrmContractBills>(nullptr, AContext.Persons(), AContext.Company, AContext.ContractAccess(), 0);
    form->SetPrintProc(TContractBillPrint::PrintProc(AContext.Persons()));
    if (AContext.Data.Payroll) TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

// The form itself opens no other windows: the functions set here do it. Each captures a copy of
// the context, so the dialogs use the company and the user from when the contracts were opened,
// even if the session has changed since. The copy also holds the shared payroll the dialogs work
// on.
QWidget* CreateEmploymentContracts(const TPayrollWindowContext& AContext)
{
    auto form = std::make_unique<TfrmEmploymentContracts>(nullptr, AContext.Data.Payroll.get(), AContext.Company, AContext.PayrollAccess(), 0,
                                                          AContext.Data.TaxOffices);
    // The plain pointer is captured below as the parent of a dialog. It stays valid there because
    // the function is stored in the form it points to.
    TfrmEmploymentContracts* contracts = form.get();
    // The persons register opens over the contracts, which reload and recalculate once it closes.
    form->PersonsProc = [AContext, contracts] {
        TfrmContractPersons persons(contracts, AContext.Persons(), AContext.Company, AContext.PersonAccess(), AContext.Data.TaxOffices,
                                    QStringLiteral("Osoby (pracownicy i wykonawcy)"));
        // exec() returns when the dialog is closed, so the code that called PersonsProc continues
        // with the persons already changed.
        persons.exec();
    };
    form->OpeningEditor = [AContext](TEmploymentContract& AContract) {
        // Worked out once, so the user's name and the right to edit come from the same access.
        const TPayrollAccess access = AContext.PayrollAccess();
        return TfrmPayrollOpening::Execute(AContext.Data.Payroll.get(), AContext.Company.Id, AContract.PersonId, AContract.PersonName,
                                           access.UserName, access.CanEditEmployment());
    };
    form->RemoteWorkProc = [AContext](const TEmploymentContract& AContract) {
        TfrmOccasionalRemoteWork::Execute(AContext.Data.Payroll.get(), AContext.Company, AContract.PersonId, AContract.PersonName,
                                          AContext.PayrollAccess());
    };
    form->DocumentsProc = [AContext](const TEmploymentContract& AContract) {
        TfrmEmploymentDocuments::Execute(AContext.Data.Payroll.get(), AContext.Company, AContract, AContext.PayrollAccess());
    };
    // Differs from its neighbours in taking just the person's id and in handing the dialog's
    // result back to the form.
    form->HistoryProc = [AContext](qint32 APersonId) {
        return TfrmEmploymentHistory::Execute(AContext.Data.Payroll.get(), AContext.Company, APersonId, AContext.PayrollAccess());
    };
    form->WageHistoryProc = [AContext](const TEmploymentContract& AContract) {
        TfrmWageHistory::Execute(AContext.Data.Payroll.get(), AContext.Company, AContract.PersonId, AContract.PersonName,
                                 AContext.PayrollAccess());
    };
    form->ParentalProc = [AContext](const TEmploymentContract& AContract) {
        TfrmParentalRights parental(nullptr, AContext.Data.Payroll.get(), AContext.Company, AContext.PayrollAccess(), 0);
        // Has to come before exec(), which doesn't return until the window is closed. The same
        // form opens as a tab through CreateParentalRights, there without a person chosen.
        parental.SelectPerson(AContract.PersonId);
        parental.exec();
    };
    TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

QWidget* CreatePayrolls(const TPayrollWindowContext& AContext)
{
    TPayrollRepository* repository = AContext.Data.Payroll.get();
    auto form = std::make_unique<TfrmPayrolls>(nullptr, repository, AContext.Company, AContext.PayrollAccess(), 0);
    // Both print functions hold the repository as it was passed, so they depend on the payroll
    // being bound to the form below.
    form->SetPrintProc(TPayrollPrint::PayrollPrintProc(repository));
    form->SetPayslipProc(TPayrollPrint::PayslipPrintProc(repository));
    TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

// This function and the other one-line ones differ just in the type of the form. A new form fits
// in if its constructor takes the parent, the payroll, the company, the payroll rights and the
// day, in this order.
QWidget* CreatePpk(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmPpk>(AContext); }

QWidget* CreateDeductions(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmDeductions>(AContext); }

QWidget* CreateBonuses(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmBonuses>(AContext); }

QWidget* CreateJubilee(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmJubilee>(AContext); }

QWidget* CreateHolidayBenefits(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmHolidayBenefits>(AContext); }

QWidget* CreateSocialFund(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmSocialFund>(AContext); }

QWidget* CreateParentalRights(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmParentalRights>(AContext); }

QWidget* CreateMedicalDuties(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmMedicalDuties>(AContext); }

QWidget* CreateTeachers(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmTeachers>(AContext); }

// Not made through CreateCompanyPayrollTab, because this form's constructor takes no day. The
// binding is therefore repeated here and must not be left out.
QWidget* CreatePayComponents(const TPayrollWindowContext& AContext)
{
    auto form = std::make_unique<TfrmPayComponentTemplates>(nullptr, AContext.Data.Payroll.get(), AContext.Company, AContext.PayrollAccess());
    TAppMdi::BindObject(form.get(), AContext.Data.Payroll);
    return form.release();
}

QWidget* CreateAbsences(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmAbsences>(AContext); }

QWidget* CreateWorkSchedules(const TPayrollWindowContext& AContext) { return CreateCompanyPayrollTab<TfrmWorkSchedules>(AContext); }

// May be called just after IndicatorsAvailable has answered with an empty text. It needs neither a
// company nor the payroll, in line with its row in the table.
QWidget* CreateIndicators(const TPayrollWindowContext& AContext)
{
    const std::shared_ptr<TIndicatorService> service = AContext.Data.Indicators;
    // The login is written into the service that other windows may share, so it is set at every
    // opening, before the form starts to work with the service.
    service->CurrentUser() = AContext.User.Login;
    auto form = std::make_unique<TfrmIndicators>(nullptr);
    form->Initialize(service.get(), AContext.CanEditIndicators());
    TAppMdi::BindObject(form.get(), service);
    return form.release();
}

// Seeds the starter catalog of a company and passes the outcome on in the hub's own type, so
// callers don't need the one from the declarations. A failure reported in the result's Error is
// handed on with the two numbers, so the caller has to look at it.
TPayrollStarterResult PayrollStarterStep(TPayrollRepository& APayroll, qint32 ACompanyId, const TPayrollAccess& AAccess)
{
    const TPayStarterResult r = SeedStarterCatalog(&APayroll, ACompanyId, AAccess);
    // Filled by position: the components added, the bonus types added, then the error.
    return TPayrollStarterResult{r.ComponentsAdded, r.BonusTypesAdded, r.Error};
}
