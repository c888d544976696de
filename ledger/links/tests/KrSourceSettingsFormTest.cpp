// The books' document settings in their window: the register rows with their desks, what a save collects
// and refuses, the view-only window, the conflict of two stations, and the sources built from what it saved.
#include "ledger/links/testing/KrBooksFlowSupport.h"
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "finance/cash/uCashDeskRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkSettingsForm.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppCodeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Adds cash desks and fiscal devices to the books fixture. Their tables are created only by Desk
// and Card, so a test that calls neither sees a database without them. Tests set up data first and
// open the window afterwards, because a window shows the state at its opening.
class KrSourceSettingsFormTest : public KrBooksFlowTest {
protected:
    // Returns the id that SaveDesk writes into the desk. CreateSchema runs on each call, so it has
    // to tolerate tables that already exist when a test adds a second desk.
    qint32 Desk(const char* ASymbol, const char* AName, bool AActive = true)
    {
        Cash.CreateSchema();
        TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
        desk.Symbol = QString::fromUtf8(ASymbol);
        desk.Name = QString::fromUtf8(AName);
        desk.Active = AActive;
        Cash.SaveDesk(desk, QStringLiteral("admin"));
        return desk.Id;
    }
    // The registration number is derived from the device number, "EW-ABC12345678" for example, so
    // cards with different numbers do not share it. The device is active from 2024, before the
    // 2026 documents of these tests.
    void Card(const char* ADeviceNo, const char* AName)
    {
        Fiscal.CreateSchema();
        TFiscalDevice device;
        device.DeviceNo = QString::fromUtf8(ADeviceNo);
        device.RegistrationNo = QStringLiteral("EW-") + device.DeviceNo;
        device.Name = QString::fromUtf8(AName);
        device.ActiveFrom = EncodeDate(2024, 1, 1);
        Fiscal.SaveDevice(device);
    }
    // Writes assignments straight to the store, past the window and its checks, which allows a
    // desk id that does not exist. It loads first and changes only the desks, so the other
    // settings and the version go back as they were read.
    void StoreDesks(const TKrFiscalCashDesks& ADesks)
    {
        TKrCompanySourceSettings s = Context.Settings().Load(Firm.Id);
        s.Sources.FiscalDesks = ADesks;
        Context.Settings().Save(Firm.Id, s, QStringLiteral("admin"));
    }
    // Each call builds a new window without a parent, owned by the caller alone. Two calls stand
    // for two stations, or for closing and reopening.
    std::unique_ptr<TfrmKrSourceSettings> Window() { return std::make_unique<TfrmKrSourceSettings>(nullptr, &Context); }
    // The tests read column 0 for the row number, 2 for the device's name and 5 for its desk.
    // Inserting a column in the grid shifts these.
    static QString GridText(TfrmKrSourceSettings& AForm, int ARow, int AColumn)
    {
        return GetGridValue(WindowPart<TGridTableView>(&AForm, "grdDevices"), ARow, AColumn).toString();
    }
    static QLineEdit* Text(TfrmKrSourceSettings& AForm, const char* ACaption) { return WindowPart<QLineEdit>(&AForm, ACaption); }
    // Removes the & that marks a shortcut key, so captions compare as the user reads them. The
    // change is made on the copy that text() returns, and the button keeps its own.
    static QStringList FooterCaptions(TfrmKrSourceSettings& AForm)
    {
        QStringList captions;
        for (QPushButton* b : AForm.Footer()->findChildren<QPushButton*>())
            captions << b->text().remove(QLatin1Char('&'));
        return captions;
    }

    // Both repositories use the connection of the fixture's database, so the window finds what
    // they save without any further step.
    TCashDeskRepository Cash{&Db.Connection(), Firm.Id};
    TFiscalRepository Fiscal{&Db.Connection(), Firm.Id};
};

} // namespace

TEST_F(KrSourceSettingsFormTest, OpensOverTheCompanyWithTheCatchAllRowAndWithoutContextRefuses)
{
    // Constructing the window is all the lambda does, so the refusal has to come from the
    // constructor, before any control could use the absent context.
    EXPECT_EQ(MessageOf([] { TfrmKrSourceSettings(nullptr, nullptr); }),
              QString::fromUtf8("Ustawienia dokumentów w księgach wymagają kontekstu ksiąg."));
    // Opened before Desk is called, so neither cash nor fiscal tables exist yet and the window has
    // to cope with that.
    auto form = Window();
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Ustawienia dokumentów w księgach"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Gamma (NIP ") + Firm.NipText() + QLatin1Char(')'));
    EXPECT_TRUE(form->CanEdit());
    EXPECT_EQ(FooterCaptions(*form), (QStringList{QStringLiteral("Zapisz"), QStringLiteral("Anuluj")}));
    // Two boxes share this caption. WindowParts gives the one for sales at 0 and the one for
    // purchases at 1, as the test of saving confirms through the stored rules.
    EXPECT_EQ(form->InitialFocus(), WindowParts<QComboBox>(form.get(), "Data księgowania:")[0]) << "the sales posting date first";
    ASSERT_EQ(form->DeviceCount(), 1) << "no fiscal tables: only the catch-all row";
    EXPECT_EQ(GridText(*form, 0, 2), QString::fromUtf8("(wszystkie urządzenia bez własnego przypisania)"));
    EXPECT_EQ(WindowPart<QComboBox>(form.get(), "Kasa gotówkowa:")->count(), 1) << "no cash tables: only \"(bez przypisania)\"";

    // A company without registers: the desk goes to the catch-all row, stored with an empty number.
    const qint32 desk = Desk("KG", "Kasa główna");
    // A new window is needed, because the first one filled its list of desks before this desk
    // existed.
    auto reopened = Window();
    // AssignDesk changes only the row in the window; the store is untouched until Save.
    ASSERT_TRUE(reopened->AssignDesk(0, desk));
    EXPECT_EQ(GridText(*reopened, 0, 5), QString::fromUtf8("KG - Kasa główna"));
    ASSERT_TRUE(reopened->Save()) << reopened->StatusText().toStdString();
    const TKrFiscalCashDesks stored = Context.Settings().Load(Firm.Id).Sources.FiscalDesks;
    ASSERT_EQ(stored.size(), 1);
    // The empty number is what marks the catch-all row in the store, so it must not be dropped as
    // an incomplete assignment.
    EXPECT_EQ(stored[0].DeviceNo, QString());
    EXPECT_EQ(stored[0].CashDeskId, desk);
}

// Sets up one row of each sort: a device with a card, an assignment whose device has no card, and
// a catch-all that points to a desk nobody created.
TEST_F(KrSourceSettingsFormTest, DeviceRowsMatchStoredAssignmentsByNormalisedNumber)
{
    const qint32 main = Desk("KG", "Kasa główna");
    const qint32 closed = Desk("K2", "Kasa zamknięta", false);
    Card("ABC12345678", "Kasa sklepu");
    StoreDesks({InitKrFiscalCashDesk(QStringLiteral("abc 123 456 78"), main), InitKrFiscalCashDesk(QStringLiteral("XYZ99999999"), closed),
                InitKrFiscalCashDesk(QString(), 999)});
    auto form = Window();
    QComboBox* desks = WindowPart<QComboBox>(form.get(), "Kasa gotówkowa:");
    // The entry for no assignment plus the two desks. Desk 999 is stored but not in the card file,
    // so it is not offered for choice.
    ASSERT_EQ(desks->count(), 3) << "inactive desks are offered too";
    EXPECT_EQ(desks->itemText(0), QStringLiteral("(bez przypisania)"));
    EXPECT_GE(desks->findText(QString::fromUtf8("K2 - Kasa zamknięta")), 1);

    // Fixed order of rows: catch-all, then devices with cards, then numbers known only from stored
    // assignments. The second row shows the card's spelling, although the assignment was stored in
    // lower case with spaces.
    const struct {
        const char *Device, *Name, *Desk;
        qint32 DeskId;
    } rows[] = {
        {"", "(wszystkie urządzenia bez własnego przypisania)", "kasa id 999 (brak w kartotece kas)", 999},
        {"ABC12345678", "Kasa sklepu", "KG - Kasa główna", main},
        {"XYZ99999999", "(urządzenie spoza kartoteki kas fiskalnych)", "K2 - Kasa zamknięta", closed},
    };
    ASSERT_EQ(form->DeviceCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(form->DeviceNoAt(r), QString::fromUtf8(rows[r].Device)) << r;
        EXPECT_EQ(form->DeskAt(r), rows[r].DeskId) << r;
        EXPECT_EQ(GridText(*form, r, 0), QString::number(r + 1));
        EXPECT_EQ(GridText(*form, r, 2), QString::fromUtf8(rows[r].Name)) << r;
        EXPECT_EQ(GridText(*form, r, 5), QString::fromUtf8(rows[r].Desk)) << r;
    }
    // Rows outside 0 to 2 give 0 and an empty text instead of an error, so callers may ask with no
    // valid row.
    EXPECT_EQ(form->DeskAt(3), 0);
    EXPECT_EQ(form->DeviceNoAt(-1), QString());

    // The catch-all row loses its missing desk; the register outside the cards keeps its own.
    ASSERT_TRUE(form->AssignDesk(0, -5));
    // A negative id clears the row just as 0 would; it is not kept as the id of an unknown desk.
    EXPECT_EQ(GridText(*form, 0, 5), QString());
    // Row 3 is one past the last. The call reports false and the three rows stay as they are.
    EXPECT_FALSE(form->AssignDesk(3, main));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    const TKrFiscalCashDesks stored = Context.Settings().Load(Firm.Id).Sources.FiscalDesks;
    // Three assignments were stored and the cleared catch-all is left out, since a row without a
    // desk is not written. The device without a card keeps its assignment, otherwise a save would
    // lose it unnoticed.
    ASSERT_EQ(stored.size(), 2);
    // Stored in the normalised spelling, replacing the "abc 123 456 78" it was read with.
    EXPECT_EQ(stored[0].DeviceNo, QStringLiteral("ABC12345678"));
    EXPECT_EQ(stored[1].DeviceNo, QStringLiteral("XYZ99999999"));
    EXPECT_EQ(stored[1].CashDeskId, closed);
}

// Drives the real buttons and not AssignDesk, because the focused row is determined only on that
// path.
TEST_F(KrSourceSettingsFormTest, AssignWithoutAFocusedRowChangesNothing)
{
    const qint32 desk = Desk("KG", "Kasa główna");
    auto form = Window();
    TGridTableView* grid = WindowPart<TGridTableView>(form.get(), "grdDevices");
    WindowPart<QComboBox>(form.get(), "Kasa gotówkowa:")->setCurrentIndex(1);
    // Takes the focus off every row. A desk is already chosen in the box, so the absent row is the
    // only reason for the refusal.
    grid->FocusRecord(-1);
    WindowPart<QPushButton>(form.get(), "Przypisz")->click();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Wskaż na liście urządzenie fiskalne."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->DeskAt(0), 0);

    grid->FocusRecord(0);
    WindowPart<QPushButton>(form.get(), "Przypisz")->click();
    EXPECT_EQ(form->DeskAt(0), desk);
    // A successful assignment also clears the earlier error from the status line.
    EXPECT_EQ(form->StatusText(), QString());
    WindowPart<QPushButton>(form.get(), "Usuń przypisanie")->click();
    EXPECT_EQ(form->DeskAt(0), 0);
}

// First a refused save that must leave the version alone, then a save with many controls changed,
// each checked in the stored settings, and last a reopened window.
TEST_F(KrSourceSettingsFormTest, SaveCollectsTheControlsAndRefusesInvalidSettings)
{
    const qint32 version = Context.Settings().Load(Firm.Id).Version;
    auto form = Window();
    Text(*form, "Usługi:")->setText(QString());
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Podaj kategorię: sprzedaż usług."));
    EXPECT_EQ(Context.Settings().Load(Firm.Id).Version, version) << "nothing stored";

    // Typed in lower case with spaces around it, and expected in the store as USLUGI: codes are
    // trimmed and put in upper case on saving.
    Text(*form, "Usługi:")->setText(QStringLiteral(" uslugi "));
    Text(*form, "Rodzaj przychodu raportów z kas fiskalnych:")->setText(QStringLiteral("detal"));
    Text(*form, "Wspólnicy (wpłaty i wypłaty własne z wyciągu; średnik rozdziela):")
        ->setText(QString::fromUtf8("Jan Kowalski\nAnna Nowak;; ; Piotr Wiśniewski ;"));
    WindowPart<QComboBox>(form.get(), "Sprzedaż rzeczy:")->setCurrentIndex(1);
    // The position in the box decides the rule: 1 in the sales box becomes ksdIssueDate, and 2 in
    // the purchases box below becomes kpdReceiptDate. Reordering either list changes what is
    // saved.
    WindowParts<QComboBox>(form.get(), "Data księgowania:")[0]->setCurrentIndex(1);
    WindowParts<QComboBox>(form.get(), "Data księgowania:")[1]->setCurrentIndex(2);
    WindowPart<QComboBox>(form.get(), "Towary:")->setCurrentIndex(1);
    WindowPart<QComboBox>(form.get(), "Amortyzacja do ksiąg:")->setCurrentIndex(1);
    WindowPart<QComboBox>(form.get(), "Listy płac - data księgowania:")->setCurrentIndex(1);
    WindowPart<QCheckBox>(form.get(), "Faktury do paragonów (FP)")->setChecked(true);
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();

    // Read back from the store and not from the window, so a control that the save forgets shows
    // up here.
    const TKrCompanySourceSettings stored = Context.Settings().Load(Firm.Id);
    EXPECT_EQ(stored.Sources.Sales.ServicesCategory, QStringLiteral("USLUGI"));
    EXPECT_EQ(stored.Sources.FiscalCategory, QStringLiteral("DETAL"));
    // A line break separates names just as a semicolon does. The text splits into six pieces,
    // three of them blank; those are dropped and the rest trimmed.
    EXPECT_EQ(stored.Sources.Bank.OwnerNames,
              (QStringList{QStringLiteral("Jan Kowalski"), QStringLiteral("Anna Nowak"), QString::fromUtf8("Piotr Wiśniewski")}));
    EXPECT_EQ(stored.Sources.Sales.GoodsCategory, QStringLiteral("PRODUKTY"));
    EXPECT_EQ(stored.Sources.Sales.DateRule, ksdIssueDate);
    EXPECT_TRUE(stored.Sources.Sales.IncludeReceiptInvoices);
    EXPECT_EQ(stored.Sources.Purchases.DateRule, kpdReceiptDate);
    EXPECT_EQ(stored.Sources.Purchases.GoodsCategory, QStringLiteral("MATERIALY"));
    EXPECT_EQ(stored.Sources.DepreciationPlan, kdpTax);
    // The payroll date lies beside Sources and not inside it, so the save has to fill both parts.
    EXPECT_EQ(stored.PayrollPostingDate, kpdPaymentDate);

    // Reopened, the window shows what was stored.
    auto reopened = Window();
    EXPECT_EQ(Text(*reopened, "Usługi:")->text(), QStringLiteral("USLUGI"));
    EXPECT_EQ(WindowParts<QComboBox>(reopened.get(), "Data księgowania:")[1]->currentIndex(), 2);
    EXPECT_EQ(WindowPart<QComboBox>(reopened.get(), "Listy płac - data księgowania:")->currentIndex(), 1);
    // The list is shown joined with "; " and not as it was typed, so opening and saving again
    // gives the same three names.
    EXPECT_EQ(Text(*reopened, "Wspólnicy (wpłaty i wypłaty własne z wyciągu; średnik rozdziela):")->text(),
              QString::fromUtf8("Jan Kowalski; Anna Nowak; Piotr Wiśniewski"));
}

TEST_F(KrSourceSettingsFormTest, ASecondStationsSaveEndsInTheStatusLine)
{
    // Both windows must be open before either saves, so that they hold the same version. The first
    // save raises it, and the second then arrives with an outdated one.
    auto first = Window();
    auto second = Window();
    Text(*first, "Usługi:")->setText(QStringLiteral("serwis"));
    ASSERT_TRUE(first->Save());
    Text(*second, "Usługi:")->setText(QStringLiteral("naprawy"));
    EXPECT_FALSE(second->Save());
    EXPECT_TRUE(second->StatusIsError());
    EXPECT_EQ(second->StatusText(), QString::fromUtf8("Ustawienia dokumentów w księgach zmienił w międzyczasie inny użytkownik. "
                                                      "Odśwież dane i wprowadź zmiany ponownie."));
    // The first station's value stays; the refused save must not have written even part of its
    // settings.
    EXPECT_EQ(Context.Settings().Load(Firm.Id).Sources.Sales.ServicesCategory, QStringLiteral("SERWIS"));
}

// Rights are checked twice, by the window for the user of the context and by the store for the
// user of the session. The test lets each of them refuse in turn.
TEST_F(KrSourceSettingsFormTest, RightsGuardTheWindowAndTheStore)
{
    const qint32 desk = Desk("KG", "Kasa główna");
    const qint32 version = Context.Settings().Load(Firm.Id).Version;
    // The books user without the edit right: a view-only window.
    Context.SetUser(KrLinkUser({upView}));
    // Opened after SetUser, since the window takes its rights from the context's user when it is
    // built.
    auto viewOnly = Window();
    EXPECT_FALSE(viewOnly->CanEdit());
    EXPECT_EQ(FooterCaptions(*viewOnly), QStringList{QStringLiteral("Zamknij")});
    // Counts the disabled input controls and buttons in the body; the footer is checked by its
    // captions. A new control in the body changes the 19, and one left enabled lowers the count.
    int disabled = 0;
    for (QWidget* w : viewOnly->Body()->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w)) &&
            !w->isEnabled())
            ++disabled;
    EXPECT_EQ(disabled, 19);
    // The desk exists and the row is valid, so only the lack of the edit right can be the reason
    // for refusing.
    EXPECT_FALSE(viewOnly->AssignDesk(0, desk));
    EXPECT_EQ(viewOnly->DeskAt(0), 0);
    EXPECT_FALSE(viewOnly->Save());
    EXPECT_TRUE(viewOnly->StatusText().startsWith(QStringLiteral("Tylko podgląd")));

    // The window allows it, the signed-in session does not: the store refuses and the window says so.
    Context.SetUser(Admin);
    auto editable = Window();
    ASSERT_TRUE(editable->CanEdit());
    // Replaces the session's user until the end of the test, while the context still holds Admin.
    // Only the edit right on KR_ACCOUNTS is withheld, so nothing else can cause the refusal.
    TSessionUserScope clerk(TFixedSessionUser::EveryRightExcept(QStringLiteral("ewa"), {QStringLiteral("KR_ACCOUNTS:") + PermissionCode(upEdit)}));
    EXPECT_FALSE(editable->Save());
    EXPECT_TRUE(editable->StatusIsError());
    EXPECT_EQ(editable->StatusText(), NoPermissionMessage(upEdit));
    // The version read at the start still holds after both refused saves.
    EXPECT_EQ(Context.Settings().Load(Firm.Id).Version, version);
}

// Follows two settings from the window to the documents, and the desk further on to the ledger:
// the same queries run before and after the save and must give different answers.
TEST_F(KrSourceSettingsFormTest, TheNextSourcesFollowWhatTheWindowSaved)
{
    const qint32 desk = Desk("KG", "Kasa główna");
    Card("ABC12345678", "Kasa sklepu");
    TFiscalDailyReport report;
    report.ReportNo = 12;
    report.SaleDate = EncodeDate(2026, 3, 14);
    report.DeviceNo = QStringLiteral("ABC12345678");
    report.Rates = {MakeFiscalRateTotal(QStringLiteral("23"), KrMoney("123.00"), KrMoney("23.00"))};
    Fiscal.SaveReport(report, QStringLiteral("admin"));
    const int buyer = SavedContractor(QStringLiteral("Delta"), QStringLiteral("7740001454"));
    // Issued on 5 March for a sale on 27 February, so the two date rules give posting dates in
    // different months.
    IssuedInvoice(EncodeDate(2026, 3, 5), buyer, QStringLiteral("Usługa"), QStringLiteral("szt."), "100.00", EncodeDate(2026, 2, 27));

    // Asks the context for its sources on each call and keeps none, so calls after the save see
    // the new settings. The range starts in February to find the invoice under either date rule. A
    // kind without a source gives an empty list, which the size checks catch.
    const auto documentsOf = [this](TKrSourceKind AKind) {
        for (const IKrDocumentSourcePtr& s : Context.DocumentSources())
            if (s->Kind() == AKind)
                return s->GetDocuments(Firm.Id, EncodeDate(2026, 2, 1), EncodeDate(2026, 3, 31));
        return TKrSourceDocuments();
    };
    ASSERT_EQ(documentsOf(kskFiscalReport).size(), 1);
    // 0 means no desk: the device has a card and a report but no assignment yet.
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(documentsOf(kskFiscalReport)[0].Refs, QStringLiteral("KASA")), 0);
    ASSERT_EQ(documentsOf(kskSalesInvoice).size(), 1);
    EXPECT_EQ(documentsOf(kskSalesInvoice)[0].PostingDate, EncodeDate(2026, 2, 27)) << "the sale date by default";

    auto form = Window();
    WindowPart<QComboBox>(form.get(), "Kasa gotówkowa:")->setCurrentIndex(1);
    // Row 0 is the catch-all, so the only device with a card stands in row 1.
    ASSERT_EQ(form->DeviceNoAt(1), QStringLiteral("ABC12345678"));
    ASSERT_TRUE(form->AssignDesk(1, desk));
    WindowParts<QComboBox>(form.get(), "Data księgowania:")[0]->setCurrentIndex(1);
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();

    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(documentsOf(kskFiscalReport)[0].Refs, QStringLiteral("KASA")), desk);
    EXPECT_EQ(documentsOf(kskSalesInvoice)[0].PostingDate, EncodeDate(2026, 3, 5)) << "the issue date once chosen";

    // Posting March books the takings on the desk's own account.
    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    // The catalog creates the window under a general type. The cast gives nullptr for any other
    // window, and the check below then stops the test before it is used.
    std::unique_ptr<TfrmKrPosting> posting(
        qobject_cast<TfrmKrPosting*>(entries[TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"))].CreateForm(Context)));
    ASSERT_TRUE(posting);
    // Answers every question with yes, so that the posting does not wait for a user.
    posting->Confirm() = [](const QString&) { return true; };
    posting->SelectPeriod(Year.Id, 3);
    // The plan has to be prepared for the chosen period before it can be executed, hence two
    // checks in this order.
    ASSERT_TRUE(posting->PreparePlan()) << posting->StatusText().toStdString();
    ASSERT_TRUE(posting->ExecutePlan()) << posting->StatusText().toStdString();
    // The report's gross takings of 123.00, VAT included, are debited to 100-{KASA}, where the
    // symbol KG of the assigned desk fills the placeholder.
    EXPECT_EQ(KrTurnoverOf(MarchTurnovers(), QStringLiteral("100-KG")).PeriodDebit, KrMoney("123.00"));
}

// Needs no database, since the catalog's entries are static descriptions that can be read without
// a context.
TEST(KrSourceSettingsCatalog, TheEntryStandsAfterTheImportAsAModalSettingsWindow)
{
    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    // The key is given in lower case while the catalog's keys are in capitals, so the search must
    // ignore case.
    const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("kr_source_settings"));
    // Stops here on a wrong position, because IndexOf might have found nothing and the neighbours
    // are read next. A window added earlier in the catalog moves this number.
    ASSERT_EQ(index, 5);
    EXPECT_EQ(entries[index - 1].Key, QStringLiteral("KR_IMPORT"));
    EXPECT_EQ(entries[index + 1].Key, QStringLiteral("KR_DOCUMENTS"));
    const TKrWindowEntry& e = entries[index];
    EXPECT_EQ(e.Caption, QString::fromUtf8("Ustawienia dokumentów"));
    EXPECT_EQ(e.Icon, TAppIcon::aiSettings);
    EXPECT_EQ(e.Group, krgSettings);
    EXPECT_EQ(e.FunctionCode, QStringLiteral("KR_ACCOUNTS"));
    EXPECT_EQ(e.Kind, kwkModal);
    // The settings belong to a company and not to a year, so the window must open for a company
    // that has no year yet.
    EXPECT_TRUE(e.RequiresCompany);
    EXPECT_FALSE(e.RequiresYear);
}
