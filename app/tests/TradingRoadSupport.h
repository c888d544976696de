#pragma once
// What the trading road's tests share: the windows that enter its contractors, purchases and sales, and the
// company as it stands in the head of its JPK_MAG file.

#include "AppTestSupport.h"
#include "contractors/windows/uContractorForm.h"
#include "contractors/windows/ufrmContractors.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmInvoiceLine.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "purchases/windows/ufrmPurchaseLine.h"
#include "stock/jpk/uStockJpkMag.h"
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

// Runs AStep on the next modal window of that type once it is up, then lets the caller's click go on.
template <typename TForm>
void TradingRoadOnModal(std::function<void(TForm*)> AStep)
{
    QTimer::singleShot(0, [AStep] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TForm*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        EXPECT_TRUE(form) << TForm::staticMetaObject.className();
        if (form) AStep(form);
    });
}

// The next product pick chooses that item.
inline void TradingRoadPickNext(int AProductId)
{
    TradingRoadOnModal<TfrmProductPick>([AProductId](TfrmProductPick* APick) {
        EXPECT_TRUE(APick->SelectProduct(AProductId));
        WindowPart<QPushButton>(APick, "Wybierz")->click();
    });
}

// The road's fixture: the real main window and the windows that enter what the road buys and sells.
class TradingRoadWindowsTest : public AppTest {
protected:
    template <typename TForm>
    TForm* OpenRoadTab(const char* AKey)
    {
        const QString key = QString::fromLatin1(AKey);
        Click(key);
        auto* form = qobject_cast<TForm*>(TAppMdi::FindWindow(key));
        EXPECT_TRUE(form) << AKey;
        return form;
    }

    static void CloseRoadTab(QWidget* AForm)
    {
        AForm->close();
        // The closed tab goes now, so that the next click opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Receives each approved purchase in turn through the documents' button, picking it in the window.
    QStringList ReceiveThroughTheWindow(const QList<int>& APurchases)
    {
        Click(QStringLiteral("STOCK"));
        auto* documents = qobject_cast<TfrmStockDocuments*>(TAppMdi::FindWindow(QStringLiteral("STOCK")));
        EXPECT_TRUE(documents);
        if (!documents) return {};
        QPushButton* import = WindowPart<QPushButton>(documents, "Przyjęcie z zakupu (PZ)...");
        QStringList received;
        for (const int purchase : APurchases) {
            QTimer::singleShot(0, [&received, purchase] {
                static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmStockPurchase*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
                if (auto* window = qobject_cast<TfrmStockPurchase*>(QApplication::activeModalWidget())) {
                    if (window->SelectPurchase(purchase) && window->Receive()) received.append(window->StatusText());
                    window->reject();
                }
            });
            import->click();
        }
        documents->close();
        // The closed tab goes now, so that the next click opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return received;
    }

    // Enters a contractor through the contractors window's "Dodaj" and its card.
    TContractor ContractorThroughTheWindow(const char* AShortName, const char* AName, const char* ATaxId, const char* AStreet, const char* ACity)
    {
        auto* list = OpenRoadTab<TfrmContractors>("CONTRACTORS");
        if (!list) return {};
        TContractor saved;
        QString status;
        TradingRoadOnModal<TfrmContractor>([&](TfrmContractor* ACard) {
            WindowPart<QLineEdit>(ACard, "Skrót")->setText(QString::fromUtf8(AShortName));
            WindowPart<QLineEdit>(ACard, "Nazwa")->setText(QString::fromUtf8(AName));
            WindowPart<QLineEdit>(ACard, "Numer")->setText(QString::fromUtf8(ATaxId));
            auto* address = WindowPart<TLayoutGroup>(ACard, "Adres");
            WindowPart<QLineEdit>(address, "Linia 1")->setText(QString::fromUtf8(AStreet));
            WindowPart<QLineEdit>(address, "Linia 2")->setText(QString::fromUtf8(ACity));
            WindowPart<QPushButton>(ACard, "Zapisz")->click();
            status = ACard->StatusText();
            saved = ACard->SavedContractor();
            if (ACard->isVisible()) ACard->reject();
        });
        WindowPart<QPushButton>(list, "Dodaj")->click();
        CloseRoadTab(list);
        EXPECT_NE(saved.Id, 0) << AShortName << ' ' << status.toStdString();
        return saved;
    }

    // Types a purchase invoice in "Dokumenty zakupu" ("Dodaj"): its number, the supplier chosen from the
    // contractors, one line picked from the catalogue with its quantity and net price; saved, then approved
    // with the list's "Zatwierdź". Returns it as stored.
    TPurchaseInvoice ApprovedThroughThePurchaseWindow(const char* ANumber, const char* ASupplier, int AProductId, double AQuantity, double APrice)
    {
        auto* list = OpenRoadTab<TfrmPurchases>("PURCHASES");
        if (!list) return {};
        QList<int> before;
        for (const TPurchaseInvoice& p : list->Items()) before << p.Id;
        QString status;
        TradingRoadOnModal<TfrmPurchase>([&](TfrmPurchase* AForm) {
            WindowPart<QLineEdit>(AForm, "Numer")->setText(QString::fromUtf8(ANumber));
            auto* supplier = WindowPart<TFilterComboBox>(AForm, "Z kartoteki");
            for (int i = 0; i < supplier->count(); ++i)
                if (supplier->itemText(i).contains(QString::fromUtf8(ASupplier))) supplier->setCurrentIndex(i);
            TradingRoadOnModal<TfrmPurchaseLine>([&](TfrmPurchaseLine* ALine) {
                // Goods for resale, which the stock receives (a new line proposes a cost).
                auto* use = WindowPart<TFilterComboBox>(ALine, "Przeznaczenie");
                use->setCurrentIndex(use->findText(PurchaseLineUseText(TPurchaseLineUse::pluGoods)));
                TradingRoadPickNext(AProductId);
                WindowPart<QPushButton>(ALine, "Z kartoteki...")->click();
                WindowPart<TNumberEdit>(ALine, "Ilość")->SetValue(AQuantity);
                WindowPart<TNumberEdit>(ALine, "Cena netto")->SetValue(APrice);
                EXPECT_TRUE(ClickFooter(ALine, QStringLiteral("Zapisz"))) << ALine->StatusText().toStdString();
                EXPECT_FALSE(ALine->isVisible()) << ALine->StatusText().toStdString();
                if (ALine->isVisible()) ALine->reject();
            });
            WindowPart<QPushButton>(AForm, "Dodaj")->click();
            EXPECT_TRUE(ClickFooter(AForm, QStringLiteral("Zapisz")));
            status = AForm->StatusText();
            if (AForm->isVisible()) AForm->reject();
        });
        WindowPart<QPushButton>(list, "Dodaj")->click();
        list->RefreshItems();
        int row = -1;
        for (int i = 0; i < list->Items().size(); ++i)
            if (!before.contains(list->Items()[i].Id)) row = i;
        EXPECT_GE(row, 0) << ANumber << ' ' << status.toStdString();
        if (row < 0) return {};
        const int id = list->Items()[row].Id;
        list->View()->Table()->setFocus();
        list->View()->Table()->selectRow(row);
        Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
        WindowPart<QPushButton>(list, "Zatwierdź")->click();
        Answer = nullptr;
        const QString approved = list->StatusText();
        CloseRoadTab(list);
        const TPurchaseInvoice stored = TPurchaseRepository(&Session.Database->UniConnection(), Session.Company.Id).Load(id);
        EXPECT_EQ(stored.State, TPurchaseState::pstApproved) << ANumber << ' ' << approved.toStdString();
        return stored;
    }

    // Clicks AButton on the list of sales invoices; the invoice window it opens is filled by AFill and issued by
    // its "Wystaw". Returns the newly issued invoice's row of the list.
    TInvoiceListItem IssuedThroughTheInvoiceWindow(TfrmInvoices* AList, const char* AButton, const std::function<void(TfrmInvoice*)>& AFill)
    {
        QList<int> before;
        for (const TInvoiceListItem& i : AList->AllItems()) before << i.Id;
        QString status;
        TradingRoadOnModal<TfrmInvoice>([&](TfrmInvoice* AInvoice) {
            AFill(AInvoice);
            Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
            WindowPart<QPushButton>(AInvoice, "Wystaw")->click();
            Answer = nullptr;
            status = AInvoice->StatusText();
            if (AInvoice->isVisible()) AInvoice->reject();
        });
        WindowPart<QPushButton>(AList, AButton)->click();
        AList->LoadInvoices(0);
        TInvoiceListItem issued;
        for (const TInvoiceListItem& i : AList->AllItems())
            if (!before.contains(i.Id) && i.State == TInvoiceState::isIssued) issued = i;
        EXPECT_NE(issued.Id, 0) << AButton << ' ' << status.toStdString();
        return issued;
    }

    // The invoice line window: AEdit fills it, "Zatwierdź" takes it.
    static void TradingRoadInvoiceLine(const std::function<void(TfrmInvoiceLine*)>& AEdit)
    {
        TradingRoadOnModal<TfrmInvoiceLine>([AEdit](TfrmInvoiceLine* ALine) {
            AEdit(ALine);
            WindowPart<QPushButton>(ALine, "Zatwierdź")->click();
            EXPECT_FALSE(ALine->isVisible()) << ALine->StatusText().toStdString();
            if (ALine->isVisible()) ALine->reject();
        });
    }

    // A sale typed in the invoice window from the list's "Nowa faktura": the buyer whose name holds ABuyer, one
    // line picked from the catalogue, AQuantity of it at the price it offers or at ANetPrice when given; issued.
    TInvoiceListItem SaleThroughTheWindow(TfrmInvoices* AList, const char* ABuyer, int AProductId, double AQuantity, double ANetPrice = -1)
    {
        return IssuedThroughTheInvoiceWindow(AList, "Nowa faktura", [&](TfrmInvoice* AInvoice) {
            auto* buyer = WindowPart<TFilterComboBox>(AInvoice, "Kontrahent");
            for (int i = 0; i < buyer->count(); ++i)
                if (buyer->itemText(i).contains(QString::fromUtf8(ABuyer))) buyer->setCurrentIndex(i);
            TradingRoadInvoiceLine([&](TfrmInvoiceLine* ALine) {
                TradingRoadPickNext(AProductId);
                WindowPart<QPushButton>(ALine, "Z kartoteki...")->click();
                WindowPart<TNumberEdit>(ALine, "Ilość")->SetValue(AQuantity);
                if (ANetPrice >= 0) WindowPart<TNumberEdit>(ALine, "Cena netto")->SetValue(ANetPrice);
            });
            WindowPart<QPushButton>(AInvoice, "Dodaj")->click();
        });
    }

    // The list's "Korekta" of ASale: the corrected line (the one that can be deleted, not the "before" one)
    // edited to AQuantity in its window, and the correction issued.
    TInvoiceListItem CorrectionThroughTheWindow(TfrmInvoices* AList, int ASale, double AQuantity)
    {
        AList->LoadInvoices(ASale);
        return IssuedThroughTheInvoiceWindow(AList, "Korekta", [AQuantity](TfrmInvoice* AInvoice) {
            auto* lines = WindowPart<TGridTableView>(AInvoice, "Lp.");
            QPushButton* remove = WindowPart<QPushButton>(AInvoice, "Usuń");
            int after = -1;
            for (int r = 0; r < lines->RecordCount() && after < 0; ++r)
                if (lines->FocusRecord(r) && remove->isEnabled()) after = r;
            ASSERT_GE(after, 0);
            TradingRoadInvoiceLine([AQuantity](TfrmInvoiceLine* ALine) { WindowPart<TNumberEdit>(ALine, "Ilość")->SetValue(AQuantity); });
            WindowPart<QPushButton>(AInvoice, "Edytuj")->click();
        });
    }
};


inline TStockJpkMagSubject TradingRoadJpkSubject(TStockJpkMagSubject ASubject)
{
    ASubject.Nip = QStringLiteral("5260250274");
    ASubject.FullName = QStringLiteral("Hurtownia Alfa Sp. z o.o.");
    ASubject.TaxOfficeCode = QStringLiteral("1471");
    ASubject.CountryCode = QStringLiteral("PL");
    ASubject.Province = QStringLiteral("mazowieckie");
    ASubject.District = QStringLiteral("Warszawa");
    ASubject.Commune = QStringLiteral("Warszawa");
    ASubject.Street = QStringLiteral("Długa");
    ASubject.HouseNumber = QStringLiteral("5");
    ASubject.City = QStringLiteral("Warszawa");
    ASubject.PostCode = QStringLiteral("00-950");
    return ASubject;
}
