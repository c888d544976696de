// With nobody signed in every public write of the modules is refused and the database is left as it was:
// the program's database after start-up, its company, and each module's stores on the one connection.

#include "app/tests/AppTestSupport.h"
#include "platform/testing/MessageOf.h"

#include "archive/store/uDocumentRepository.h"
#include "archive/windows/uDocumentService.h"
#include "contractors/register/uContractorChangeHistory.h"
#include "efiling/uPayerSends.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/uKsefSettingsRepository.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "users/uUserRepository.h"
#include "users/uUserTwoFactor.h"
#include "users/uUsers.h"
#include "vat/eu/uVatUeRepository.h"
#include "vat/jpk/uJpkSendSettings.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatSettingsRepository.h"

// Calls the write methods of the modules' stores and services with no session user set and checks
// two things about each call: the exact text of the refusal and that the database connection
// counts no new row changes. The stores and their tables are set up first, so the calls find their
// tables and the set-up's own writes stay outside the measured spans. Then the session user is
// cleared and a table of named calls is run one by one. The stores share one connection, which
// lets a single counter watch them all.
class NobodySignedInTest : public AppTest {
protected:
    qint64 Changes()
    {
        // total_changes() is SQLite's running count of rows inserted, updated and deleted through
        // this connection since it was opened, so it has to be asked on the connection the stores
        // write to. A rollback does not lower it: with 40 before a call, an insert that is then
        // rolled back still leaves 41.
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT total_changes()"));
        q.Open();
        return q.Fields(0).AsInt64();
    }
};

TEST_F(NobodySignedInTest, EveryPublicWriteIsRefusedAndNothingIsWritten)
{
    TDbConnection* c = &Session.Database->UniConnection();
    const int company = Session.Company.Id;
    TInvoiceRepository invoices(c, company);
    invoices.CreateSchema();
    TPurchaseRepository purchases(c, company);
    purchases.CreateSchema();
    TTransferRepository transfers(c);
    transfers.CreateSchema();
    TKsefSettingsRepository ksefSettings(c);
    TKsefInboxRepository inbox(c, company);
    inbox.CreateSchema();
    TInvoiceKsefOutbox outbox(c, company);
    TKsefCollectiveIdRepository collectiveIds(c, company);
    collectiveIds.CreateSchema();
    TVatRegisterRepository vatRegister(c);
    vatRegister.CreateSchema();
    TVatSettingsRepository vatSettings(c);
    vatSettings.CreateSchema();
    TJpkSendSettingsRepository jpkSend(c);
    TVatUeRepository vatUe(c);
    vatUe.CreateSchema();
    TPayerSendRepository payerSends(c);
    payerSends.CreateSchema();
    TDocumentRepository documents(c);
    documents.CreateSchema();
    // The service works on the repository by pointer, so the repository is declared before it and
    // outlives it. Its folder lies in the test's temporary directory.
    TDocumentService archive(&documents, Temp.FilePath(QStringLiteral("archiwum")));
    TContractorChangeHistory contractorHistory(c, company);
    contractorHistory.EnsureSchema();

    // From here on nobody is signed in. Session.User is a separate record and keeps its Id, which
    // the password, window scale and two-step login calls below still pass as the account to
    // change.
    SetSessionUser(nullptr);
    // The permission in a row cannot be inferred from the method's name. Save expects the add text
    // for purchases and VAT entries but the edit text for invoices; AddPayment expects add in the
    // VAT register and edit for purchases; DeletePayment expects delete in the VAT register and
    // edit for invoices.
    const QString add = NoPermissionMessage(upAdd), edit = NoPermissionMessage(upEdit), remove = NoPermissionMessage(upDelete),
                  send = NoPermissionMessage(upSend);
    // Compared in full, so a change of this wording in the program has to be repeated here. It
    // covers saving a user, saving a role and deleting a user; the calls on a single account have
    // their own texts in the table.
    const QString usersAdmin = QStringLiteral("Użytkowników, role i ich uprawnienia może zmieniać tylko administrator.");
    const QString ksefRight = QStringLiteral("Brak uprawnienia do zmiany ustawień KSeF - nadaje je administrator w oknie użytkownika "
                                             "(zakładka „Uprawnienia”) albo w roli.");
    // The arguments are mostly left at their defaults, and the ids of 1 are not backed by records
    // made here. As the exact refusal is expected, a method that complained first about missing
    // data or an unknown record would fail its row: the permission check has to come before such
    // checks.
    TInvoice invoice;
    invoice.CompanyId = company;
    TPurchaseInvoice purchase = NewPurchaseInvoice(company, EncodeDate(2026, 3, 2));
    TPurchasePayment purchasePayment;
    purchasePayment.PurchaseId = 1;
    TTransfer transfer;
    TVatRegisterEntry entry;
    InitVatRegisterEntry(entry, company, TVatRegisterKind::vrkSales, 2026, 3);
    TVatInvoicePayment vatPayment;
    TVatSettings vat;
    TVatSettings::Init(vat, company, EncodeDate(2026, 1, 1));
    TJpkSendSettings jpk;
    TPayerSend payer;
    TKsefCredentials credentials;
    credentials.CompanyId = company;
    TUser user;
    TUserRole role;
    TInvoiceReceivedPayment received;
    TVatUeItem ueItem;
    TArchiveDocument described;
    TVatBuyerStatusCheck buyerStatus;
    buyerStatus.InvoiceId = 1;
    buyerStatus.Status = TVatBuyerStatus::vbsActive;
    // Building the table runs none of the calls; they run in the loop below, after the user was
    // cleared. The lambdas capture by reference, so the stores and records above must stay alive
    // until the loop ends. A new public write gets a row here with the message it should refuse
    // with.
    const struct {
        const char* Write;
        // A void signature lets methods with different results share one table; whatever a call
        // returns is dropped.
        std::function<void()> Call;
        QString Message;
    } writes[] = {
        {"TInvoiceRepository::Save", [&] { invoices.Save(invoice, QString()); }, edit},
        {"TInvoiceRepository::Delete", [&] { invoices.Delete(1); }, remove},
        {"TInvoiceRepository::RegisterPayment", [&] { invoices.RegisterPayment(received, QString()); }, edit},
        {"TInvoiceRepository::DeletePayment", [&] { invoices.DeletePayment(1); }, edit},
        {"TPurchaseRepository::Save", [&] { purchases.Save(purchase, QString()); }, add},
        {"TPurchaseRepository::Delete", [&] { purchases.Delete(1); }, remove},
        {"TPurchaseRepository::AddPayment", [&] { purchases.AddPayment(purchasePayment, QString()); }, edit},
        {"TTransferRepository::SaveTransfer", [&] { transfers.SaveTransfer(transfer); }, add},
        {"TTransferRepository::DeleteTransfer", [&] { transfers.DeleteTransfer(1); }, remove},
        {"TTransferRepository::EnsureBuiltInFormats", [&] { transfers.EnsureBuiltInFormats(); }, edit},
        {"TKsefSettingsRepository::SetEnvironment",
         [&] { ksefSettings.SetEnvironment(company, TKsefEnvironment::keTest, QString()); }, ksefRight},
        {"TKsefSettingsRepository::SaveCredentials", [&] { ksefSettings.SaveCredentials(credentials, QString()); }, ksefRight},
        {"TKsefInboxRepository::SetState", [&] { inbox.SetState(1, TKsefInboxState::kbsSkipped, QString(), 0, 0); }, edit},
        {"TInvoiceKsefOutbox::PrepareSend", [&] { outbox.PrepareSend({1}, QStringLiteral("TEST"), QString()); }, send},
        {"TInvoiceKsefOutbox::StoreReference", [&] { outbox.StoreReference({}, {1, QStringLiteral("S"), QStringLiteral("E")}); }, send},
        {"TInvoiceKsefOutbox::Apply", [&] { outbox.Apply({}, {}, QString()); }, send},
        {"TKsefCollectiveIdRepository::Save", [&] { collectiveIds.Save({}); }, edit},
        {"TVatRegisterRepository::Save", [&] { vatRegister.Save(entry); }, add},
        {"TVatRegisterRepository::Delete", [&] { vatRegister.Delete(1); }, remove},
        {"TVatRegisterRepository::AddPayment", [&] { vatRegister.AddPayment(vatPayment, QString()); }, add},
        {"TVatRegisterRepository::RefreshCashInvoiceFor",
         [&] { vatRegister.RefreshCashInvoiceFor(1, QStringLiteral("INVOICES"), {upAdd, upEdit}); }, edit},
        {"TVatSettingsRepository::SaveVat", [&] { vatSettings.SaveVat(vat, TVatSettingsContext::Create(EncodeDate(2026, 1, 1))); }, add},
        {"TJpkSendSettingsRepository::Save", [&] { jpkSend.Save(jpk, QString()); }, edit},
        {"TVatUeRepository::SaveManualItem", [&] { vatUe.SaveManualItem(company, 2026, 3, ueItem, QString()); }, edit},
        {"TPayerSendRepository::Add", [&] { payerSends.Add(payer); }, send},
        {"TPayerSendRepository::UpdateStatus", [&] { payerSends.UpdateStatus(1, 200, QString(), QString(), 0); }, send},
        {"TDocumentService::Describe", [&] { archive.Describe(described, false); }, edit},
        {"TDocumentService::Delete", [&] { archive.Delete(1); }, remove},
        {"TContractorChangeHistory::Add", [&] { contractorHistory.Add(1, {}, QString(), 0); }, edit},
        {"TUserRepository::Save", [&] { Session.Users->Save(user); }, usersAdmin},
        {"TUserRepository::SaveRole", [&] { Session.Users->SaveRole(role); }, usersAdmin},
        {"TUserRepository::Delete", [&] { Session.Users->Delete(1); }, usersAdmin},
        {"TUserRepository::ChangePassword", [&] { Session.Users->ChangePassword(Session.User.Id, QStringLiteral("Inne-Haslo-9")); },
         QStringLiteral("Hasło innego użytkownika może zmienić tylko administrator.")},
        {"TUserRepository::SetWindowScale", [&] { Session.Users->SetWindowScale(Session.User.Id, 150); },
         QStringLiteral("Skalę okien innego użytkownika może zmienić tylko administrator.")},
        {"TUserTwoFactor::Disable", [&] { TUserTwoFactor(c).Disable(Session.User.Id); },
         QStringLiteral("Logowanie dwuetapowe innego użytkownika może wyłączyć tylko administrator.")},
        {"TUserTwoFactor::NewRecoveryCodes", [&] { TUserTwoFactor(c).NewRecoveryCodes(Session.User.Id); },
         QStringLiteral("Kody zapasowe innego użytkownika może utworzyć tylko administrator.")},
        {"TCompanyRepository::Save", [&] { TCompany changed = Session.Company; Session.Companies->Save(changed); }, CompanySignInMessage},
        {"TCompanyRepository::Delete", [&] { Session.Companies->Delete(company); }, CompanyDeleteAdminMessage},
        {"TVatRegisterRepository::DeletePayment", [&] { vatRegister.DeletePayment(1); }, remove},
        {"TVatRegisterRepository::CheckBuyerStatus", [&] { vatRegister.CheckBuyerStatus(1, QString()); }, edit},
        {"TVatRegisterRepository::ConfirmBuyerStatus",
         [&] { vatRegister.ConfirmBuyerStatus(1, TVatBuyerStatus::vbsActive, QStringLiteral("wydruk"), QString()); }, edit},
        {"TVatRegisterRepository::SaveBuyerStatus", [&] { vatRegister.SaveBuyerStatus(buyerStatus); }, edit},
        {"TVatRegisterRepository::QueryBuyerStatus", [&] { vatRegister.QueryBuyerStatus(1, QString()); }, edit},
    };
    // The checks are EXPECT, so a failing row does not stop the rest, and the label in Write tells
    // which method it was.
    for (const auto& w : writes) {
        // Read anew for each row: if one call did write, only its own row fails and the next one
        // starts from the raised count.
        const qint64 before = Changes();
        EXPECT_EQ(MessageOf(w.Call), w.Message) << w.Write;
        // Equality is stricter than comparing the stored data, since SQLite also counts an update
        // that puts the same value back. The second reading must follow the call made through
        // MessageOf in the line above.
        EXPECT_EQ(Changes(), before) << w.Write << " wrote as nobody";
    }
}
