// The payer settings window over the real store: the preview for a viewer, the example line on the
// window's clock and the refused next-month day, the suggestions filling only empty fields, and a save.

#include "payroll/contracts/windows/uContractPayerSettingsForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "ContractWindowsTestSupport.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Contracts stays at view in both cases, so the right to edit comes from the declarations
// permission alone. That is one of the two rights the window's preview notice names.
TCivilContractAccess PayerAccess(bool ACanEdit)
{
    TCivilContractAccess access;
    access.UserName = QStringLiteral("kadry");
    access.Contracts = TUserPermissions{upView};
    access.Declarations = ACanEdit ? TUserPermissions{upView, upEdit} : TUserPermissions{upView};
    return access;
}

class ContractPayerSettingsFormTest : public CivilContractStoreTest {
protected:
    // Reads the company from the store again at each call, so a window made after a save starts
    // from what is stored. The two offices are the choices of the tax office field, each with its
    // code before the name.
    std::unique_ptr<TfrmContractPayerSettings> Window(bool ACanEdit = true)
    {
        return std::make_unique<TfrmContractPayerSettings>(nullptr, &Store, Store.CompanyById(Company), PayerAccess(ACanEdit),
                                                           QStringList{QString::fromUtf8("1471 Warszawa-Mokotów"),
                                                                       QString::fromUtf8("2206 Gdańsk")});
    }
};

QStringList ShownButtons(QWidget* AForm)
{
    QStringList captions;
    // isHidden is used because these windows are not shown: isVisible would be false for each
    // button, while isHidden reports those that were hidden explicitly. The ampersand marking the
    // Alt key is removed from a copy of the caption.
    for (QPushButton* button : AForm->findChildren<QPushButton*>())
        if (!button->isHidden() && !button->text().isEmpty())
            captions << button->text().remove(u'&');
    return captions;
}

} // namespace

TEST_F(ContractPayerSettingsFormTest, AViewerSeesOnlyCloseAndThePreviewNotice)
{
    auto form = Window(false);
    EXPECT_FALSE(form->CanEdit());
    EXPECT_EQ(ShownButtons(form.get()), QStringList{QStringLiteral("Zamknij")});
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów albo deklaracji płatnika."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "PESEL właściciela (płatnik - osoba fizyczna):")->isEnabled());
    // The disabled fields are not the sole guard: saving is refused in the method as well, even
    // when it is called without a button.
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Dzień wypłaty:")->currentText(), QString::fromUtf8("ostatni dzień miesiąca"))
        << "no stored day: the last one";
}

TEST_F(ContractPayerSettingsFormTest, TheExampleFollowsTheClockAndANextMonthDayAbove10IsRefused)
{
    auto form = Window();
    // The clock has to be replaced before the fields are changed, since changing them rewrites the
    // example line. On the real clock the month and the payment date in the text would differ from
    // run to run.
    form->Clock() = [] { return Day(2026, 1, 20); };
    WindowPart<TFilterComboBox>(form, "Dzień wypłaty:")->setCurrentIndex(31);
    WindowPart<QCheckBox>(form, "W następnym miesiącu (najpóźniej 10. dnia)")->setChecked(true);
    // Day 31 does not exist in February 2026, so it first becomes the 28th and then moves back
    // from the weekend to the 27th. The window still explains such a day here and refuses it on
    // saving.
    EXPECT_EQ(WindowPart<QLabel>(form, "lblExample")->text(),
              QString::fromUtf8("Termin: 31. dzień następnego miesiąca. Lista płac za styczeń 2026 - wypłata 27.02.2026."))
        << "the last day of February 2026 is a Saturday: paid the Friday before";
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(),
              QString::fromUtf8("Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca (Kodeks pracy, art. 85 § 2)."));
}

TEST_F(ContractPayerSettingsFormTest, SuggestionsFillOnlyEmptyFieldsAndNothingIsSavedByThem)
{
    TContractPayerDefaults defaults;
    defaults.OwnerPesel = QStringLiteral("44051401359");
    defaults.TaxOfficeCode = QStringLiteral("2206");
    // A document type with no document number beside it, to show that an incomplete suggestion is
    // dropped.
    defaults.IdDocumentType = 1;
    defaults.Source = QStringLiteral("firmy");
    {
        auto form = Window();
        form->ApplyDefaults(defaults);
        EXPECT_EQ(WindowPart<QLineEdit>(form, "PESEL właściciela (płatnik - osoba fizyczna):")->text(), QStringLiteral("44051401359"));
        EXPECT_EQ(WindowPart<QComboBox>(form, "Urząd skarbowy płatnika (PIT-4R, PIT-8AR):")->currentText(),
                  QString::fromUtf8("2206 Gdańsk"));
        EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Dokument tożsamości właściciela")->currentIndex(), 0) << "a document type without a number fills nothing";
        // The message names exactly the fields that were filled, so the document type is not
        // listed.
        EXPECT_EQ(form->StatusText(), QString::fromUtf8("Podpowiedź z danych firmy: PESEL, urząd skarbowy - sprawdź i zapisz."));
        // Filling the window must leave the store untouched until the user saves.
        EXPECT_TRUE(Store.GetPayerSettings(Company).OwnerPesel.isEmpty());

        // Typed over the suggested 2206, to show that the user's own choice is what gets saved.
        WindowPart<QComboBox>(form, "Urząd skarbowy płatnika (PIT-4R, PIT-8AR):")->setEditText(QString::fromUtf8("1471 Warszawa-Mokotów"));
        WindowPart<QLineEdit>(form, "Numer rachunku składkowego ZUS (NRS - przelew składek):")
            ->setText(QStringLiteral("42 6000 0002 0260 1234 5678 9012"));
        ASSERT_TRUE(form->Save()) << form->StatusText().toUtf8().constData();
        EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zapisano ustawienia płatnika."));
        EXPECT_FALSE(form->StatusIsError());
    }
    const TContractPayerSettings stored = Store.GetPayerSettings(Company);
    // The field shows code and name, but the code alone is stored.
    EXPECT_EQ(stored.TaxOfficeCode, QStringLiteral("1471"));
    // The account was typed in groups, and the blanks are removed before it is stored.
    EXPECT_EQ(stored.ZusAccount, QStringLiteral("42600000020260123456789012"));
    auto again = Window();
    // A different PESEL from the stored one, otherwise the check below could not tell a kept value
    // from an overwritten one.
    defaults.OwnerPesel = QStringLiteral("02070803628");
    again->ApplyDefaults(defaults);
    EXPECT_EQ(WindowPart<QLineEdit>(again, "PESEL właściciela (płatnik - osoba fizyczna):")->text(), QStringLiteral("44051401359"))
        << "a PESEL already there stays";
    // The PESEL and the office are already filled and the document still has no number, so nothing
    // is suggested and no message appears.
    EXPECT_TRUE(again->StatusText().isEmpty());
}

// The window gets a plain pointer to the store inside the context. The context is therefore handed
// over together with the form: kept here alone, it would be destroyed when the lambda returns.
ARDENO_APP_WINDOW(ContractPayerSettingsForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    auto form = std::make_unique<TfrmContractPayerSettings>(nullptr, &context->Store, context->Store.CompanyById(context->Company),
                                                            PayerAccess(true), QStringList{QString::fromUtf8("1471 Warszawa-Mokotów")});
    return AppWindowSample(std::move(form), context);
});
