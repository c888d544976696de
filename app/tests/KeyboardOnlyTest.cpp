// The main road by keyboard alone, at 125 % on a 1920 x 1080 screen: the ribbon, a ledger document with two
// entries saved and approved, a sales invoice to a buyer found by typing, one line, issued; then a purchase typed
// line by line, the bank statement that pays it, its JPK_V7M file and the posted month. Only key events
// reach the program; what it says is read from the status lines and the questions it asks.

#include "AppTestSupport.h"

#include "assets/windows/uDepreciationForm.h"
#include "assets/windows/uFixedAssetForm.h"
#include "assets/windows/uFixedAssetsForm.h"
#include "db/uAppDateText.h"
#include "platform/testing/FakeClock.h"
#include "platform/widgets/GridView.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/uContractor.h"
#include "invoices/windows/uInvoicesForm.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/rtl/Format.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmInvoiceLine.h"
#include "ksef/outbox/uKsefSettingsForm.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/windows/uKrDocumentForm.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "shell/uAppRibbonKeys.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/uAppMnemonics.h"

#include "finance/statements/uBankStatementForm.h"
#include "finance/transfers/uTransferRepository.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "purchases/windows/ufrmPurchaseLine.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/windows/uJpkVatDeclarationForm.h"
#include "vat/windows/uJpkVatForm.h"

#include <QFile>
#include <QFileDialog>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Tab to a button of the question shown and Enter on it.
void AnswerWith(const QString& ACaption)
{
    for (int i = 0; i < 12; ++i) {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && PlainCaption(button->text()) == ACaption) {
            PressKey(Qt::Key_Return);
            return;
        }
        PressKey(Qt::Key_Tab);
    }
    ADD_FAILURE() << "no button " << ACaption.toStdString() << " in the question";
}

class KeyboardOnlyTest : public AppTest {
protected:
    // The main window with the keyboard once no modal window is left (activated as a window manager would).
    bool MainHasKeys()
    {
        if (QApplication::activeModalWidget())
            return false;
        if (QApplication::activeWindow() != Main.get())
            QApplication::setActiveWindow(Main.get());
        return Main->isActiveWindow();
    }

    void SetUp() override
    {
        AppTest::SetUp();
        SetUpBooksOfThisYear();
        // The seller's address goes on the invoice.
        Session.Company.AddressLine1 = QStringLiteral("ul. Długa 1");
        Session.Company.AddressLine2 = QStringLiteral("00-001 Warszawa");
        Session.Companies->Save(Session.Company);
        TContractorRepository contractors(&Session.Database->UniConnection(), Session.Company.Id);
        contractors.CreateSchema();
        for (const auto& [name, nip] : {std::pair{"Biuro Hanna Nowak", "1234563218"}, std::pair{"Handel Mazur", "7251801126"}}) {
            TContractor c;
            InitContractor(c);
            c.ShortName = QString::fromUtf8(name);
            c.Name = QString::fromUtf8(name) + QStringLiteral(" sp. z o.o.");
            c.TaxId = QString::fromLatin1(nip);
            c.Address.Line1 = QStringLiteral("ul. Polna 3");
            c.Address.Line2 = QStringLiteral("00-950 Warszawa");
            contractors.Save(c, QString());
        }
        SetAppScale(125, false);
    }

    // The main window at 125 %, with the keyboard; the start-up checks have nothing to say to this company, and
    // the questions from here on are the program's own windows, answered by keys.
    void OpenWithKeys()
    {
        OpenMain();
        ASSERT_EQ(CurrentScale(), 125);
        QTest::qWait(300);
        for (const TAppDialogOptions& d : Dialogs)
            ADD_FAILURE() << "at start: " << d.Message.toStdString();
        SetAppDialogHandler(nullptr);
        QApplication::setActiveWindow(Main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    }

    // The ribbon's way to an item: F10, the tab's tip, the item's tip; in a group collapsed to a drop-down,
    // the drop-down's tip and the item's letter in its menu.
    void FromRibbon(TKeyScript& AScript, const QString& ATab, const QString& AItemKey)
    {
        AScript.Then(QStringLiteral("ribbon for ") + AItemKey, [this] { return MainHasKeys(); },
                     [] { PressKey(Qt::Key_F10); });
        AScript.Then(QStringLiteral("tab tips for ") + AItemKey, [this] { return Main->Ribbon()->Keys()->Level() == rklTabs; },
                     [this, ATab] { TypeText(Main->Ribbon()->Keys()->TabTip(ATab)); });
        auto dropDown = std::make_shared<QPointer<QToolButton>>();
        AScript.Then(QStringLiteral("item tips for ") + AItemKey, [this] { return Main->Ribbon()->Keys()->Level() == rklItems; },
                     [this, AItemKey, dropDown] {
                         QAction* item = Main->RibbonItem(AItemKey);
                         if (const QString tip = Main->Ribbon()->Keys()->ItemTip(item); !tip.isEmpty()) {
                             TypeText(tip);
                             return;
                         }
                         *dropDown = TAppRibbonLayout::DropDownOf(TAppRibbonLayout::BarOf(Main->Ribbon(), item));
                         ASSERT_TRUE(*dropDown) << AItemKey.toStdString() << " has neither a tip nor a drop-down";
                         TypeText(Main->Ribbon()->Keys()->ButtonTip(*dropDown));
                     });
        AScript.Then(QStringLiteral("menu entry for ") + AItemKey,
                     [dropDown] { return !*dropDown || qobject_cast<TAppRibbonMenu*>(QApplication::activePopupWidget()); },
                     [this, AItemKey, dropDown] {
                         if (!*dropDown)
                             return;
                         auto* menu = qobject_cast<TAppRibbonMenu*>(QApplication::activePopupWidget());
                         TypeText(QString(menu->LetterOf(TAppRibbonLayout::MenuEntryOf(*dropDown, Main->RibbonItem(AItemKey)))));
                     });
    }
};

// The status lines of the windows open now, for a failure message.
std::string StatusLines()
{
    QStringList lines;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = qobject_cast<TAppCodeForm*>(w); form && form->isVisible() && !form->StatusText().isEmpty())
            lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(form->metaObject()->className()), form->StatusText());
    if (auto* modal = QApplication::activeModalWidget()) {
        lines << QStringLiteral("modal: %1").arg(QString::fromLatin1(modal->metaObject()->className()));
        if (auto* message = modal->findChild<QLabel*>(QStringLiteral("lblMessage")))
            lines << QStringLiteral("asking: %1").arg(message->text());
    }
    if (QWidget* focus = QApplication::focusWidget())
        lines << QStringLiteral("focus: %1").arg(ControlName(focus));
    return lines.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST_F(KeyboardOnlyTest, ALedgerDocumentAndAnInvoiceFromTheRibbonByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithKeys());
    TKeyScript script;

    // The ledger: a document with a Wn and a Ma entry, saved, then approved from the list.
    FromRibbon(script, QStringLiteral("Start"), QStringLiteral("KR_DOCUMENTS"));
    const auto documents = [] { return qobject_cast<TfrmKrDocuments*>(TAppMdi::FindWindow(QStringLiteral("KR_DOCUMENTS"))); };
    script.Then(QStringLiteral("the list of documents"),
                [&] { return MainHasKeys() && documents() && documents()->isAncestorOf(QApplication::focusWidget()); },
                [] { PressKey(Qt::Key_Insert); });
    script.Then(QStringLiteral("a new document"), [] { return Modal<TfrmKrDocument>() != nullptr; }, [] {
        AltFor(Modal<TfrmKrDocument>(), QStringLiteral("Numer dowodu:"));
        TypeText(QStringLiteral("PK 1"));
        AltFor(Modal<TfrmKrDocument>(), QStringLiteral("Opis:"));
        TypeText(QStringLiteral("Sprzedaz towaru"));
        PressKey(Qt::Key_Insert);
    });
    const auto entry = [](const QString& AAccount) {
        return [AAccount] {
            TypeText(AAccount);
            PressKey(Qt::Key_Tab);  // the typed number takes its account
            PressKey(Qt::Key_Tab);  // past the side
            TypeText(QStringLiteral("1234,56"));
            PressKey(Qt::Key_Return);
        };
    };
    script.Then(QStringLiteral("the Wn entry"), [] { return Modal<TfrmKrEntry>() != nullptr; }, entry(QStringLiteral("401")));
    script.Then(QStringLiteral("back in the document"), [] { return Modal<TfrmKrDocument>() != nullptr; },
                [] { AltFor(Modal<TfrmKrDocument>(), QStringLiteral("Dodaj Ma")); });
    script.Then(QStringLiteral("the Ma entry"), [] { return Modal<TfrmKrEntry>() != nullptr; }, entry(QStringLiteral("201")));
    QString documentStatus;
    script.Then(QStringLiteral("the document with two entries"), [] { return Modal<TfrmKrDocument>() != nullptr; }, [&] {
        documentStatus = Modal<TfrmKrDocument>()->StatusText();
        AltFor(Modal<TfrmKrDocument>(), QStringLiteral("Zapisz"));
    });
    QString savedStatus;
    // The list reloads and says what was saved before its buttons know the new row, so the user reads that first.
    script.Then(QStringLiteral("the saved document in the list"),
                [&] {
                    return MainHasKeys() && documents() && documents()->isAncestorOf(QApplication::focusWidget()) &&
                           !documents()->StatusText().isEmpty();
                },
                [&] {
                    savedStatus = documents()->StatusText();
                    AltFor(documents(), QStringLiteral("Zatwierdź"));
                });
    QString question;
    script.Then(QStringLiteral("the approval question"), [] { return Modal<TfrmAppDialog>() != nullptr; }, [&] {
        question = Modal<TfrmAppDialog>()->findChild<QLabel*>(QStringLiteral("lblMessage"))
                       ? Modal<TfrmAppDialog>()->findChild<QLabel*>(QStringLiteral("lblMessage"))->text()
                       : QString();
        AnswerWith(QStringLiteral("Tak"));
    });
    QString approvedStatus;
    script.Then(QStringLiteral("the approved document"),
                [&] { return MainHasKeys() && documents()->StatusText().startsWith(QStringLiteral("Zatwierdzono")); },
                [&] { approvedStatus = documents()->StatusText(); });

    // Sales: an invoice to the buyer typed by the start of its name, one line, issued.
    FromRibbon(script, QStringLiteral("Start"), QStringLiteral("INVOICES"));
    const auto invoices = [] { return qobject_cast<TfrmInvoices*>(TAppMdi::FindWindow(QStringLiteral("INVOICES"))); };
    script.Then(QStringLiteral("the list of invoices"),
                [&] { return MainHasKeys() && invoices() && invoices()->isAncestorOf(QApplication::focusWidget()); },
                [] { PressKey(Qt::Key_Insert); });
    script.Then(QStringLiteral("a new invoice"), [] { return Modal<TfrmInvoice>() != nullptr; }, [] {
        AltFor(Modal<TfrmInvoice>(), QStringLiteral("Kontrahent"));
        TypeText(QStringLiteral("Han"));
        PressKey(Qt::Key_Return); // takes the buyer the text names from the list under the box
        PressKey(Qt::Key_Insert);
    });
    script.Then(QStringLiteral("the invoice line"), [] { return Modal<TfrmInvoiceLine>() != nullptr; }, [] {
        TypeText(QStringLiteral("Usługa doradcza"));
        AltFor(Modal<TfrmInvoiceLine>(), QStringLiteral("Ilość"));
        TypeText(QStringLiteral("2"));
        AltFor(Modal<TfrmInvoiceLine>(), QStringLiteral("Cena netto"));
        TypeText(QStringLiteral("500"));
        PressKey(Qt::Key_Return);
    });
    QString invoiceStatus;
    script.Then(QStringLiteral("the invoice with its line"), [] { return Modal<TfrmInvoice>() != nullptr; }, [&] {
        invoiceStatus = Modal<TfrmInvoice>()->StatusText();
        AltFor(Modal<TfrmInvoice>(), QStringLiteral("Wystaw"));
    });
    QString issueQuestion;
    script.Then(QStringLiteral("the issue question"), [] { return Modal<TfrmAppDialog>() != nullptr; }, [&] {
        if (auto* text = Modal<TfrmAppDialog>()->findChild<QLabel*>(QStringLiteral("lblMessage")))
            issueQuestion = text->text();
        AnswerWith(QStringLiteral("Wystaw"));
    });
    QString issuedStatus;
    script.Then(QStringLiteral("the issued invoice in the list"),
                [&] { return MainHasKeys() && invoices() && !invoices()->Items().empty(); },
                [&] { issuedStatus = invoices()->StatusText(); });

    // "Ustawienia KSeF", where the program's own messages send the user, by key tips too.
    FromRibbon(script, QStringLiteral("Start"), QStringLiteral("ShowKsefSettings"));
    bool ksefSettingsShown = false;
    script.Then(QStringLiteral("Ustawienia KSeF"), [] { return Modal<TfrmKsefSettings>() != nullptr; }, [&] {
        ksefSettingsShown = true;
        PressKey(Qt::Key_Escape);
    });
    script.Then(QStringLiteral("back from Ustawienia KSeF"), [this] { return MainHasKeys(); }, [] {});

    std::string shownWhenStuck;
    script.OnStuck = [&] { shownWhenStuck = StatusLines(); };
    const QString stuck = script.Run(60000);
    ASSERT_TRUE(stuck.isEmpty()) << "waited in vain for " << stuck.toStdString() << "; shown then: " << shownWhenStuck
                                 << "; the documents said: " << documentStatus.toStdString() << " | " << savedStatus.toStdString()
                                 << " | " << invoiceStatus.toStdString();
    EXPECT_TRUE(ksefSettingsShown);
    EXPECT_TRUE(savedStatus.startsWith(QStringLiteral("Zapisano"))) << savedStatus.toStdString();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Zatwierdzić zaznaczone dokumenty (1)?"))) << question.toStdString();
    EXPECT_EQ(approvedStatus, QStringLiteral("Zatwierdzono dokumentów: 1."));
    // The typed numbers took their accounts, each entry with the typed amount.
    TKrJournalRepository journal(&Session.Books->Books());
    TKrYear year;
    ASSERT_TRUE(Session.Books->CurrentYear(year));
    const TKrDocumentRows rows = journal.GetDocuments(Session.Company.Id, InitKrDocumentFilter(year.Id));
    ASSERT_EQ(rows.size(), 1);
    const TKrDocument document = journal.GetDocument(rows[0].Id);
    EXPECT_TRUE(document.IsApproved());
    QStringList entries;
    for (const TKrEntry& e : document.Entries)
        entries << QStringLiteral("%1 %2 %3").arg(e.AccountNumber, e.Side == ksDebit ? QStringLiteral("Wn") : QStringLiteral("Ma"),
                                                  FormatFloat(QStringLiteral("0.00"), e.Amount.ToDouble()));
    EXPECT_EQ(entries, (QStringList{QStringLiteral("401 Wn 1234,56"), QStringLiteral("201 Ma 1234,56")}));
    EXPECT_TRUE(issueQuestion.contains(QStringLiteral("Zapisać i wystawić fakturę?"))) << issueQuestion.toStdString();
    ASSERT_EQ(invoices()->Items().size(), 1u);
    EXPECT_EQ(invoices()->Items()[0].State, TInvoiceState::isIssued);
    EXPECT_TRUE(invoices()->Items()[0].BuyerName.startsWith(QStringLiteral("Handel Mazur"))) << invoices()->Items()[0].BuyerName.toStdString();
    EXPECT_FALSE(issuedStatus.isEmpty());
    EXPECT_FALSE(invoices()->StatusIsError()) << issuedStatus.toStdString();
}

namespace {

// The same company with a bank account among "Rachunki firmy" and a statement of that account on the disk:
// one payment of the purchase the test types, by its number, today.
class KeyboardMonthTest : public KeyboardOnlyTest {
protected:
    const QString Account = QStringLiteral("61109010140000071219812874");
    const QString PurchaseNumber = QStringLiteral("FZ/11/2026");
    QString StatementFile;

    void SetUp() override
    {
        KeyboardOnlyTest::SetUp();
        // What the JPK_V7M file needs of the company: its e-mail and its tax office.
        Session.Company.Email = QStringLiteral("biuro@alfa.com.pl");
        Session.Companies->Save(Session.Company);
        TVatSettingsRepository vatSettings(&Session.Database->UniConnection());
        vatSettings.CreateSchema();
        TVatSettings settings;
        TVatSettings::Init(settings, Session.Company.Id, EncodeDate(ToQDate(Date()).year(), 1, 1));
        settings.TaxOfficeCode = QStringLiteral("1471");
        TVatSettingsContext context = TVatSettingsContext::Create(EncodeDate(ToQDate(Date()).year(), 1, 1));
        context.HasPreviousYearData = true;
        vatSettings.SaveVat(settings, context);
        TTransferRepository transfers(&Session.Database->UniConnection());
        transfers.CreateSchema();
        TCompanyBankAccount account;
        account.CompanyId = Session.Company.Id;
        account.Name = QStringLiteral("Rachunek główny");
        account.AccountNumber = Account;
        account.CurrencyCode = QStringLiteral("PLN");
        account.Active = account.IsDefault = true;
        transfers.SaveAccount(account);
        const QString day = ToQDate(Date()).toString(QStringLiteral("yyMMdd"));
        StatementFile = Temp.FilePath(QStringLiteral("wyciag.sta"));
        QFile f(StatementFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(":20:ST%1/1\r\n:25:PL%2\r\n:28C:1/1\r\n:60F:C%1PLN1000,00\r\n"
                               ":61:%1%3DN24,60NTRFNONREF//B1\r\n:86:020~00PRZELEW~20%4~32HANDEL MAZUR\r\n"
                               ":62F:C%1PLN975,40\r\n-\r\n")
                    .arg(day, Account, day.mid(2), PurchaseNumber)
                    .toLatin1());
    }
};

} // namespace

// The month after the first road: a purchase typed line by line shows its net and VAT as the boxes are left,
// the statement of the company's account pays it, and "Zaksięguj okres" posts the month. Keys alone.
TEST_F(KeyboardMonthTest, APurchaseItsPaymentFromTheStatementAndThePostedMonthByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithKeys());
    TKeyScript script;

    // "Dokumenty zakupu": a new purchase from the supplier found by typing, approved, with one typed line.
    FromRibbon(script, QStringLiteral("Start"), QStringLiteral("PURCHASES"));
    const auto purchases = [] { return qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES"))); };
    script.Then(QStringLiteral("the list of purchases"),
                [&] { return MainHasKeys() && purchases() && purchases()->isAncestorOf(QApplication::focusWidget()); },
                [] { PressKey(Qt::Key_Insert); });
    script.Then(QStringLiteral("a new purchase"), [] { return Modal<TfrmPurchase>() != nullptr; }, [this] {
        TypeText(PurchaseNumber);
        AltFor(Modal<TfrmPurchase>(), QStringLiteral("Z kartoteki:"));
        TypeText(QStringLiteral("Han"));
        PressKey(Qt::Key_Return);
        // Down the window to its lines, where Insert adds one.
        for (int i = 0; i < 60 && QApplication::focusWidget() != Modal<TfrmPurchase>()->LinesView()->Table(); ++i)
            PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Insert);
    });
    QString net, vat, vatWarning;
    script.Then(QStringLiteral("the purchase line"), [] { return Modal<TfrmPurchaseLine>() != nullptr; }, [] {
        TypeText(QStringLiteral("Papier"));
        AltFor(Modal<TfrmPurchaseLine>(), QStringLiteral("Ilość:"));
        TypeText(QStringLiteral("2"));
        PressKey(Qt::Key_Tab);
        TypeText(QStringLiteral("10"));
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Tab); // past the net, to the rate
    });
    // What the user reads before saving the line: the boxes left behind show their amounts.
    script.Then(QStringLiteral("the line's amounts"),
                [] { return Modal<TfrmPurchaseLine>() && !Modal<TfrmPurchaseLine>()->NetEdit()->hasFocus(); },
                [&] {
                    net = Modal<TfrmPurchaseLine>()->NetEdit()->text();
                    vat = Modal<TfrmPurchaseLine>()->VatEdit()->text();
                    vatWarning = Modal<TfrmPurchaseLine>()->VatCheck()->isVisible() ? Modal<TfrmPurchaseLine>()->VatCheck()->text() : QString();
                    AltFor(Modal<TfrmPurchaseLine>(), QStringLiteral("Zapisz"));
                });
    QString purchaseStatus;
    script.Then(QStringLiteral("the purchase with its line"),
                [] { return Modal<TfrmPurchase>() && Modal<TfrmPurchase>()->Invoice().Lines.size() == 1; },
                [] { AltFor(Modal<TfrmPurchase>(), QStringLiteral("Zapisz")); });
    // The list reloads and says what was saved: a purchase typed in the program is approved as it is saved.
    script.Then(QStringLiteral("the purchase in the list"),
                [&] {
                    return MainHasKeys() && purchases() && purchases()->Items().size() == 1
                           && purchases()->StatusText().startsWith(QStringLiteral("Zapisano fakturę zakupu"));
                },
                [&] { purchaseStatus = purchases()->StatusText(); });

    // "Wyciąg bankowy": the statement file named in the file window, its payment settled as certain.
    FromRibbon(script, QStringLiteral("Finanse"), QStringLiteral("ShowBankStatement"));
    script.Then(QStringLiteral("the bank statement window"), [] { return Modal<TfrmBankStatement>() != nullptr; },
                [] { AltFor(Modal<TfrmBankStatement>(), QStringLiteral("Wczytaj wyciąg (MT940 / CSV)")); });
    // The path typed into the file window; Enter takes a completion the window offers first, then the file.
    // The file window at the program's scale shows its texts and columns whole, over the statement window.
    QStringList fileWindowFaults;
    script.Then(QStringLiteral("the file window"), [] { return Modal<QFileDialog>() != nullptr; }, [&, this] {
        QFileDialog* files = Modal<QFileDialog>();
        fileWindowFaults = TextFitFaults(files);
        if (const QString placed = OwnerPlacementFault(files, files->parentWidget() ? files->parentWidget()->window() : Main.get()); !placed.isEmpty())
            fileWindowFaults << placed;
        TypeText(StatementFile);
    });
    // A completion the window offers is drawn at the window's scale as well.
    script.Then(QStringLiteral("the typed path"), [] { return Modal<QFileDialog>() != nullptr || QApplication::activePopupWidget(); },
                [&] {
                    if (QApplication::activePopupWidget() && Modal<QFileDialog>())
                        fileWindowFaults << TextFitFaults(Modal<QFileDialog>());
                    PressKey(Qt::Key_Return);
                });
    script.Then(QStringLiteral("the file chosen"),
                [] { return Modal<TfrmBankStatement>() != nullptr || (Modal<QFileDialog>() && !QApplication::activePopupWidget()); },
                [] {
                    if (Modal<QFileDialog>())
                        PressKey(Qt::Key_Return);
                });
    QString importStatus;
    script.Then(QStringLiteral("the imported statement"),
                [] { return Modal<TfrmBankStatement>() && Modal<TfrmBankStatement>()->Operations().size() == 1; },
                [&] {
                    importStatus = Modal<TfrmBankStatement>()->StatusText();
                    AltFor(Modal<TfrmBankStatement>(), QStringLiteral("Zatwierdź pewne"));
                });
    QString settleQuestion;
    script.Then(QStringLiteral("the settling question"), [] { return Modal<TfrmAppDialog>() != nullptr; }, [&] {
        if (auto* text = Modal<TfrmAppDialog>()->findChild<QLabel*>(QStringLiteral("lblMessage")))
            settleQuestion = text->text();
        AnswerWith(QStringLiteral("Zatwierdź"));
    });
    QString settleStatus;
    script.Then(QStringLiteral("the settled payment"),
                [] {
                    return Modal<TfrmBankStatement>() && Modal<TfrmBankStatement>()->StatusText().startsWith(QStringLiteral("Rozliczono"));
                },
                [&] {
                    settleStatus = Modal<TfrmBankStatement>()->StatusText();
                    PressKey(Qt::Key_Escape);
                });

    // "Ewidencja VAT i JPK": the month's documents taken in.
    FromRibbon(script, QStringLiteral("Podatki"), QStringLiteral("JPK_VAT"));
    const auto jpk = [] { return qobject_cast<TfrmJpkVat*>(TAppMdi::FindWindow(QStringLiteral("JPK_VAT"))); };
    // The register opens on the month before, the one usually filed: the user steps to this month.
    const QDate today = ToQDate(Date());
    script.Then(QStringLiteral("the VAT register"),
                [&] { return MainHasKeys() && jpk() && jpk()->isAncestorOf(QApplication::focusWidget()); },
                [&] {
                    if (jpk()->Year() != today.year()) {
                        AltFor(jpk(), QStringLiteral("Rok:"));
                        for (int i = 0; i < 3 && jpk()->YearEdit()->value() < today.year(); ++i)
                            PressKey(Qt::Key_Up);
                    }
                    AltFor(jpk(), QStringLiteral("Miesiąc:"));
                    for (int i = 0; i < 12 && jpk()->MonthCombo()->currentIndex() != today.month() - 1; ++i)
                        PressKey(jpk()->MonthCombo()->currentIndex() < today.month() - 1 ? Qt::Key_Down : Qt::Key_Up);
                });
    script.Then(QStringLiteral("this month's register"),
                [&] { return MainHasKeys() && jpk()->Year() == today.year() && jpk()->Month() == today.month(); },
                [&] { AltFor(jpk(), QStringLiteral("Wczytaj dokumenty")); });
    // The month's JPK_V7M: Tab down to the window's tabs, the files' tab, "Utwórz plik JPK" and the declaration's
    // "Utwórz plik".
    script.Then(QStringLiteral("the purchase in the register"), [&] { return MainHasKeys() && jpk()->Entries().size() == 1; }, [&] {
        for (int i = 0; i < 30 && QApplication::focusWidget() != jpk()->Tabs()->tabBar(); ++i)
            PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Right);
    });
    script.Then(QStringLiteral("the files of the year"), [&] { return MainHasKeys() && jpk()->Tabs()->currentIndex() == 1; },
                [&] { AltFor(jpk(), QStringLiteral("Utwórz plik JPK")); });
    script.Then(QStringLiteral("the declaration"), [] { return Modal<TfrmJpkVatDeclaration>() != nullptr; },
                [] { AltFor(Modal<TfrmJpkVatDeclaration>(), QStringLiteral("Utwórz plik")); });
    QString fileStatus;
    script.Then(QStringLiteral("the JPK_V7M file"),
                [&] { return MainHasKeys() && jpk()->Submissions().size() == 1 && jpk()->StatusText().startsWith(QStringLiteral("Utworzono plik")); },
                [&] { fileStatus = jpk()->StatusText(); });

    // "Zaksięguj okres": the plan of the month, then posted.
    FromRibbon(script, QStringLiteral("Start"), QStringLiteral("KR_POSTING"));
    const auto posting = [] { return qobject_cast<TfrmKrPosting*>(TAppMdi::FindWindow(QStringLiteral("KR_POSTING"))); };
    script.Then(QStringLiteral("the posting window"),
                [&] { return MainHasKeys() && posting() && posting()->isAncestorOf(QApplication::focusWidget()); },
                [&] { AltFor(posting(), QStringLiteral("Przygotuj plan")); });
    QString planStatus;
    script.Then(QStringLiteral("the month's plan"),
                [&] { return MainHasKeys() && posting()->ExecuteButton()->isEnabled(); },
                [&] {
                    planStatus = posting()->StatusText();
                    AltFor(posting(), QStringLiteral("Zaksięguj"));
                });
    QString postedStatus;
    script.Then(QStringLiteral("the posted month"),
                [&] { return MainHasKeys() && !posting()->StatusText().isEmpty() && posting()->StatusText() != planStatus; },
                [&] { postedStatus = posting()->StatusText(); });

    std::string shownWhenStuck;
    script.OnStuck = [&] { shownWhenStuck = StatusLines(); };
    const QString stuck = script.Run(90000);
    ASSERT_TRUE(stuck.isEmpty()) << "waited in vain for " << stuck.toStdString() << "; shown then: " << shownWhenStuck
                                 << "; said: " << purchaseStatus.toStdString() << " | " << importStatus.toStdString() << " | "
                                 << settleStatus.toStdString() << " | " << fileStatus.toStdString() << " | " << planStatus.toStdString();
    EXPECT_EQ(net, QStringLiteral("20,00"));
    EXPECT_EQ(vat, QStringLiteral("4,60"));
    EXPECT_TRUE(vatWarning.isEmpty()) << vatWarning.toStdString();
    EXPECT_EQ(purchaseStatus, QStringLiteral("Zapisano fakturę zakupu %1.").arg(PurchaseNumber));
    TPurchaseRepository stored(&Session.Database->UniConnection(), Session.Company.Id);
    ASSERT_EQ(purchases()->Items().size(), 1);
    const TPurchaseInvoice purchase = stored.Load(purchases()->Items().first().Id);
    EXPECT_EQ(purchase.State, TPurchaseState::pstApproved);
    EXPECT_EQ(purchase.TotalNet, Currency::FromString(QStringLiteral("20.00")));
    EXPECT_EQ(purchase.TotalVat, Currency::FromString(QStringLiteral("4.60")));
    EXPECT_EQ(purchase.PaidAmount, Currency::FromString(QStringLiteral("24.60"))) << settleStatus.toStdString();
    EXPECT_TRUE(importStatus.startsWith(QStringLiteral("MT940: Wczytano operacji: 1"))) << importStatus.toStdString();
    EXPECT_TRUE(fileWindowFaults.isEmpty()) << fileWindowFaults.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(settleQuestion.isEmpty());
    // The typed line reaches the register with the amounts of the file's K_42 and K_43: 20,00 net, 4,60 input VAT.
    ASSERT_EQ(jpk()->Entries().size(), 1u);
    EXPECT_EQ(jpk()->Entries().front().Amounts.GetValue(TJpkField::jf42), Currency::FromString(QStringLiteral("20.00")));
    EXPECT_EQ(jpk()->Entries().front().Amounts.GetValue(TJpkField::jf43), Currency::FromString(QStringLiteral("4.60")));
    // The file says what the register holds: K_42 and K_43 to the grosz, P_42 and P_43 in whole złoty.
    EXPECT_TRUE(fileStatus.contains(QStringLiteral("zgodny ze schematem MF"))) << fileStatus.toStdString();
    ASSERT_EQ(jpk()->Submissions().size(), 1);
    const QString xml = jpk()->Submissions().front().Xml;
    for (const char* field : {"<tns:K_42>20.00</tns:K_42>", "<tns:K_43>4.60</tns:K_43>", "<tns:P_42>20</tns:P_42>", "<tns:P_43>5</tns:P_43>"})
        EXPECT_TRUE(xml.contains(QString::fromLatin1(field))) << field;
    // The month's documents are in the books' buffer: the purchase and the statement at least.
    TKrJournalRepository journal(&Session.Books->Books());
    TKrYear year;
    ASSERT_TRUE(Session.Books->CurrentYear(year));
    const TKrDocumentRows rows = journal.GetDocuments(Session.Company.Id, InitKrDocumentFilter(year.Id));
    EXPECT_GE(rows.size(), 2u) << postedStatus.toStdString();
    EXPECT_FALSE(posting()->StatusIsError()) << postedStatus.toStdString();
}


// Tab through the window until the control has the focus, as a user without a letter for it does.
void AssetTabTo(QWidget* AControl)
{
    for (int i = 0; i < 80; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == AControl || AControl->isAncestorOf(focus)))
            return;
        PressKey(Qt::Key_Tab);
    }
    ADD_FAILURE() << "Tab never reached " << ControlName(AControl).toStdString();
}

// The fixed-asset road of the last day of April 2025: a card of 12 000,00 zł at 20 % taken into use on
// 15.03.2025, the month's write-offs generated and marked as posted, and the list's row read back.
class KeyboardAssetsTest : public KeyboardOnlyTest {
protected:
    TFakeClock Clock{QDateTime(QDate(2025, 4, 30), QTime(9, 0))};

    void SetUp() override
    {
        KeyboardOnlyTest::SetUp();
        // The de minimis rates are asked of a server that does not answer: nothing leaves the machine.
        TUserRegistry::WriteString(QStringLiteral("Rejestry"), QStringLiteral("AdresUOKiK"), QStringLiteral("http://127.0.0.1:9"));
    }
};

TEST_F(KeyboardAssetsTest, ACardItsFirstWriteOffAndThePostedMonthByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithKeys());
    TKeyScript script;
    const auto list = [] { return qobject_cast<TfrmFixedAssets*>(TAppMdi::FindWindow(QStringLiteral("FIXED_ASSETS"))); };

    FromRibbon(script, QStringLiteral("Kartoteki"), QStringLiteral("FIXED_ASSETS"));
    script.Then(QStringLiteral("the register"), [&] { return MainHasKeys() && list() && list()->isAncestorOf(QApplication::focusWidget()); },
                [&] { AltFor(list(), QString::fromUtf8("Dodaj środek trwały")); });
    script.Then(QStringLiteral("a new card"), [] { return Modal<TfrmFixedAsset>() != nullptr; }, [] {
        TfrmFixedAsset* card = Modal<TfrmFixedAsset>();
        AssetTabTo(card->NameEdit());
        TypeText(QStringLiteral("Koparka"));
        // Without the classification in the database the symbol is typed (580: 20 % in the rate list).
        AssetTabTo(card->KstCombo());
        TypeText(QStringLiteral("580"));
        for (QWidget* date : std::initializer_list<QWidget*>{card->AcquisitionEdit(), card->UseEdit(), card->EntryEdit()}) {
            AssetTabTo(date);
            TypeText(QStringLiteral("15.03.2025"));
        }
        AssetTabTo(card->ValueEdit());
        TypeText(QStringLiteral("12000"));
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Tab, Qt::ControlModifier);
    });
    script.Then(QStringLiteral("the depreciation tab"),
                [] { return Modal<TfrmFixedAsset>() && Modal<TfrmFixedAsset>()->RateEdit()->isVisible(); },
                [] {
                    AssetTabTo(Modal<TfrmFixedAsset>()->RateEdit());
                    TypeText(QStringLiteral("20"));
                    PressKey(Qt::Key_Tab);
                    AltFor(Modal<TfrmFixedAsset>(), QStringLiteral("Zapisz"));
                });
    QString cardStatus;
    script.Then(QStringLiteral("the saved card"), [] { return Modal<TfrmFixedAsset>() && Modal<TfrmFixedAsset>()->WasSaved(); }, [&] {
        cardStatus = Modal<TfrmFixedAsset>()->StatusText();
        AltFor(Modal<TfrmFixedAsset>(), QStringLiteral("Zamknij"));
    });
    QString addedStatus;
    script.Then(QStringLiteral("the card in the list"),
                [&] { return MainHasKeys() && list() && list()->Items().size() == 1 && list()->StatusText().startsWith(QStringLiteral("Dodano")); },
                [&] {
                    addedStatus = list()->StatusText();
                    AltFor(list(), QStringLiteral("Odpisy..."));
                });
    int year = 0, month = 0;
    script.Then(QStringLiteral("the write-offs window"), [] { return Modal<TfrmDepreciation>() != nullptr; }, [&] {
        year = Modal<TfrmDepreciation>()->Year();
        month = Modal<TfrmDepreciation>()->Month();
        AltFor(Modal<TfrmDepreciation>(), QStringLiteral("Wygeneruj odpisy"));
    });
    int generated = -1;
    Currency amount;
    script.Then(QStringLiteral("the generated month"),
                [] { return Modal<TfrmDepreciation>() && Modal<TfrmDepreciation>()->StatusText().startsWith(QStringLiteral("Odpisy do")); },
                [&] {
                    generated = static_cast<int>(Modal<TfrmDepreciation>()->Records().size());
                    if (generated == 1)
                        amount = Modal<TfrmDepreciation>()->Records().front().Amount;
                    AssetTabTo(Modal<TfrmDepreciation>()->PostButton());
                    PressKey(Qt::Key_Space);
                });
    QString postedStatus;
    script.Then(QStringLiteral("the posted month"),
                [] {
                    return Modal<TfrmDepreciation>()
                           && Modal<TfrmDepreciation>()->StatusText().startsWith(QString::fromUtf8("Oznaczono jako zaksięgowane"));
                },
                [&] {
                    postedStatus = Modal<TfrmDepreciation>()->StatusText();
                    AltFor(Modal<TfrmDepreciation>(), QStringLiteral("Zamknij"));
                });
    script.Then(QStringLiteral("the list again"), [&] { return MainHasKeys() && list(); }, [] {});
    std::string whenStuck;
    script.OnStuck = [&] { whenStuck = StatusLines(); };
    const QString stuck = script.Run(60000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << whenStuck;

    TFixedAssetRepository assets(&Session.Database->UniConnection());
    const TFixedAssets cards = assets.GetAssets(Session.Company.Id);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].Kind, fakTangible);
    EXPECT_EQ(cards[0].InitialValue, Currency::FromInt(12000));
    EXPECT_EQ(cards[0].Rate, Currency::FromInt(20));
    EXPECT_EQ(cards[0].Method, dmLinear);
    EXPECT_EQ(cards[0].UseDate, EncodeDate(2025, 3, 15));
    EXPECT_EQ(addedStatus, QStringLiteral("Dodano %1.").arg(cards[0].Caption())) << cardStatus.toStdString();
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 4);
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(amount, Currency::FromInt(200));
    EXPECT_EQ(postedStatus, QString::fromUtf8("Oznaczono jako zaksięgowane odpisy za %1: 1.").arg(MonthYearToText(2025, 4)));
    ASSERT_EQ(GridRowCount(list()->View()), 1);
    // "Umorzenie", "Netto", "Odpis w roku" of the row.
    EXPECT_EQ(GetGridValue(list()->View(), 0, 7).value<Currency>(), Currency::FromInt(200));
    EXPECT_EQ(GetGridValue(list()->View(), 0, 8).value<Currency>(), Currency::FromInt(11800));
    EXPECT_EQ(GetGridValue(list()->View(), 0, 9).value<Currency>(), Currency::FromInt(1800));
}
