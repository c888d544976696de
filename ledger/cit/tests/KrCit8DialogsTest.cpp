// The taxpayer and the value dialogs of a CIT-8 return, driven the way a user does: what each stores from a
// typed text, what it refuses and with which message, and what it shows of the return it was given.

#include "ledger/cit/uKrCit8TaxpayerForm.h"
#include "ledger/cit/uKrCit8ValueForm.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "vat/register/uTaxOffices.h"
#include "KrCit8SampleReturn.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The order is relied on: the tests choose parts by index, 0 for the main form, 1 for CIT-8/O and
// 2 for ORD-ZU.
const QStringList MainAndSchedules = {QStringLiteral("CIT-8"), QStringLiteral("CIT-8/O"), QStringLiteral("ORD-ZU")};

// Holds one value of each origin: P_21 is unmarked and counts as calculated, P_148 is marked as
// typed by hand. The tests of restoring need both. P_21 is stored with a single decimal on
// purpose, to tell the shown text from the stored one.
TKrCit8Return DialogReturn(TKrCit8Purpose APurpose = c8pFiling)
{
    TKrCit8Return r = KrCit8SampleReturn(APurpose);
    SetKrCit8Sample(r, "P_21", "1234.5");
    r.SetManualValue(QStringLiteral("P_148"), QStringLiteral("1500"));
    return r;
}

QString FirstOfficeCode()
{
    // Takes whatever office the dictionary lists first, so no test depends on a particular code.
    // An empty dictionary gives an empty code, which the opening test of the taxpayer dialog rules
    // out before it goes on.
    const TTaxOfficeList offices = TaxOfficeList();
    return offices.empty() ? QString() : offices.front().Code;
}

// Every call builds its own return, so nothing done in one dialog reaches the next.
std::unique_ptr<TfrmKrCit8Value> ValueDialog(const QString& AKey, bool ACanEdit = true, const QStringList& AParts = MainAndSchedules)
{
    return std::make_unique<TfrmKrCit8Value>(nullptr, Form34(), AParts, DialogReturn(), AKey, ACanEdit);
}

// A correction with its office chosen, ready to be taken over as it stands.
std::unique_ptr<TfrmKrCit8Taxpayer> TaxpayerDialog(TKrCit8Purpose APurpose = c8pCorrection, bool ACanEdit = true)
{
    // Apart from the office the sample's data must already satisfy the dialog's rules. The table
    // of broken rules depends on that: one edit has to lead to exactly the message of its own row.
    TKrCit8Return r = DialogReturn(APurpose);
    KrCit8SetValue(r.Values, QStringLiteral("Naglowek.KodUrzedu"), FirstOfficeCode());
    return std::make_unique<TfrmKrCit8Taxpayer>(nullptr, r, ACanEdit);
}

} // namespace

// Shown on a position whose list item fits the field; a longer one is cut there and read whole from the caption below.
ARDENO_APP_WINDOW(KrCit8ValueForm, [] { return AppWindowSample(std::unique_ptr<QWidget>(ValueDialog(QStringLiteral("P_148")).release())); });
// The release moves the dialog from its typed pointer to a QWidget pointer, which leaves one
// owner. The default arguments give an editable correction, so the sample window includes the kind
// of correction and its justification, which a filing lacks.
ARDENO_APP_WINDOW(KrCit8TaxpayerForm, [] { return AppWindowSample(std::unique_ptr<QWidget>(TaxpayerDialog().release())); });

TEST(KrCit8ValueForm, TheTypedTextIsStoredByThePositionsKindOrRefusedWithTheNameOfThePosition)
{
    // A null Stored means refusal, whereas an empty Stored is a success that removes the value.
    // The two must not be merged.
    struct TCase {
        const char* Key;
        const char* Typed;
        const char* Stored;  // nullptr: refused
        const char* Status;  // the error of a refusal
    };
    // The kind of the position decides the stored form. An amount loses its group spaces and gets
    // a dot and two decimals, so "1 234,56" becomes 1234.56 and "7" becomes 7.00; a full-zloty
    // position keeps "100" and refuses groszy; both ways of writing a date end as 2025-12-31. A
    // refusal names the position without its schedule, P_179 and not CIT-8/O.P_179.
    const TCase cases[] = {
        {"P_21", "1 234,56", "1234.56", ""},
        {"P_21", "  7 ", "7.00", ""},
        {"P_21", "", "", ""}, // empty: the window removes the value
        {"P_21", "12,345", nullptr, "Pozycja P_21: Kwota z dokładnością do groszy."},
        {"P_21", "-1", nullptr, "Pozycja P_21: Kwota nie może być ujemna."},
        {"P_21", "12a", nullptr, "Pozycja P_21: „12a” nie jest kwotą."},
        {"P_148", "100,50", nullptr, "Pozycja P_148: Pozycja w pełnych złotych - bez groszy."},
        {"P_148", "100", "100", ""},
        {"CIT-8/O.P_179", "31.12.2025", "2025-12-31", ""},
        {"CIT-8/O.P_179", "2025-12-31", "2025-12-31", ""},
        {"CIT-8/O.P_179", "31.13.2025", nullptr, "Pozycja P_179: „31.13.2025” nie jest datą."},
        {"P_8", "2", "2", ""},
        {"P_8", "tak", nullptr, "Pozycja P_8: „tak” nie jest liczbą całkowitą nieujemną."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Typed);
        // A new dialog for each row, since a result left by an earlier success would spoil the
        // check that a refusal hands nothing back.
        auto dialog = ValueDialog(QString::fromLatin1(c.Key));
        // An unusable key makes the dialog open on another position, which might be of another
        // kind, so the row is worth running only if its own key was selected.
        ASSERT_EQ(dialog->SelectedKey(), QString::fromLatin1(c.Key));
        dialog->ValueEdit()->setText(QString::fromUtf8(c.Typed));
        const bool applied = dialog->Apply();
        EXPECT_EQ(applied, c.Stored != nullptr);
        if (c.Stored) {
            EXPECT_EQ(dialog->EditResult().Key, QString::fromLatin1(c.Key));
            EXPECT_EQ(dialog->EditResult().Value, QString::fromUtf8(c.Stored));
            EXPECT_FALSE(dialog->EditResult().Restore);
        } else {
            EXPECT_TRUE(dialog->StatusIsError());
            EXPECT_EQ(dialog->StatusText(), QString::fromUtf8(c.Status));
            EXPECT_EQ(dialog->EditResult().Key, QString()) << "nothing handed back";
        }
    }
}

TEST(KrCit8ValueForm, OpensOnTheGivenPositionAndShowsItsStoredValueKindAndSource)
{
    // The stored 1234.5 is shown as 1234,50: the field uses the Polish comma and pads to two
    // decimals, while the stored text is left alone.
    auto amount = ValueDialog(QStringLiteral("P_21"));
    EXPECT_EQ(amount->TitleText(), QStringLiteral("Pozycja zeznania"));
    EXPECT_EQ(amount->SubtitleText(), QString::fromUtf8("Złożenie zeznania CIT-8 (34)"));
    EXPECT_EQ(amount->PartCombo()->count(), 3);
    EXPECT_EQ(amount->PartCombo()->itemText(1), QString::fromUtf8("Odliczenia od dochodu i od podatku (CIT-8/O)"));
    EXPECT_TRUE(amount->PositionCombo()->currentText().startsWith(QStringLiteral("P_21 - Odsetki wyłączone")));
    EXPECT_EQ(amount->ValueEdit()->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(amount->KindLabel()->text(), QString::fromUtf8("Rodzaj: Kwota (zł, gr). Wartość wyliczona."));
    EXPECT_TRUE(amount->CaptionLabel()->text().startsWith(QStringLiteral("Odsetki wyłączone")));
    EXPECT_FALSE(amount->RestoreButton()->isEnabled()) << "a calculated value has nothing to restore";
    // Restoring refuses by itself, not just through the disabled button, and leaves the result
    // empty.
    EXPECT_FALSE(amount->RestoreCalculated());
    EXPECT_EQ(amount->EditResult().Key, QString());
    EXPECT_EQ(amount->StatusText(), QString());

    // The key is given in lower case to show that it is matched without regard to case and handed
    // back in the form's own spelling.
    auto manual = ValueDialog(QStringLiteral("p_148"));
    EXPECT_EQ(manual->SelectedKey(), QStringLiteral("P_148"));
    EXPECT_EQ(manual->ValueEdit()->text(), QStringLiteral("1500"));
    EXPECT_EQ(manual->KindLabel()->text(), QString::fromUtf8("Rodzaj: Kwota (pełne zł). Wartość wpisana ręcznie."));
    EXPECT_TRUE(manual->RestoreButton()->isEnabled());
    // Restoring hands back the key with an empty value and Restore set. The flag is what tells it
    // from an emptied field, which also gives an empty value but with Restore false.
    ASSERT_TRUE(manual->RestoreCalculated());
    EXPECT_EQ(manual->EditResult().Key, QStringLiteral("P_148"));
    EXPECT_EQ(manual->EditResult().Value, QString());
    EXPECT_TRUE(manual->EditResult().Restore);

    // A schedule's key picks its part; a position without a value says so.
    auto schedule = ValueDialog(QStringLiteral("CIT-8/O.P_179"));
    EXPECT_EQ(schedule->PartCombo()->currentIndex(), 1);
    EXPECT_EQ(schedule->ValueEdit()->text(), QString());
    EXPECT_EQ(schedule->KindLabel()->text(), QString::fromUtf8("Rodzaj: Data. Pozycja bez wartości."));

    // Changing the part lists its positions and shows the first one; changing the position shows it.
    schedule->PartCombo()->setCurrentIndex(0);
    // P_8 is the first position listed in the main part, and the count proves that the list was
    // replaced and not added to.
    EXPECT_EQ(schedule->SelectedKey(), QStringLiteral("P_8"));
    EXPECT_EQ(schedule->PositionCombo()->count(), Form34().MainPart().Positions.size());
    schedule->PartCombo()->setCurrentIndex(2);
    EXPECT_EQ(schedule->SelectedKey(), QStringLiteral("ORD-ZU.P_13"));
    EXPECT_EQ(schedule->PositionCombo()->count(), 1);
    EXPECT_EQ(schedule->KindLabel()->text(), QString::fromUtf8("Rodzaj: Tekst. Pozycja bez wartości."));
    schedule->PartCombo()->setCurrentIndex(1);
    // The second position of the schedule is also called P_8, but it is an amount, while P_8 of
    // the main form is a whole number. Only the key with its part in front tells them apart.
    schedule->PositionCombo()->setCurrentIndex(1);
    EXPECT_EQ(schedule->SelectedKey(), QStringLiteral("CIT-8/O.P_8"));
    EXPECT_EQ(schedule->KindLabel()->text(), QString::fromUtf8("Rodzaj: Kwota (zł, gr). Pozycja bez wartości."));
    // Selecting a key from another part switches the part as well and loads the stored value.
    EXPECT_TRUE(schedule->SelectKey(QStringLiteral("P_21")));
    EXPECT_EQ(schedule->PartCombo()->currentIndex(), 0);
    EXPECT_EQ(schedule->ValueEdit()->text(), QStringLiteral("1234,50"));
    // Three ways to be refused: a part that was not offered, a position the form does not have,
    // and a taxpayer field, which is no position of any part.
    EXPECT_FALSE(schedule->SelectKey(QStringLiteral("CIT/M.P_1"))) << "a part not offered";
    EXPECT_FALSE(schedule->SelectKey(QStringLiteral("P_9999")));
    EXPECT_FALSE(schedule->SelectKey(QStringLiteral("Podmiot.NIP")));
    EXPECT_EQ(schedule->SelectedKey(), QStringLiteral("P_21")) << "a refused key changes nothing";
}

TEST(KrCit8ValueForm, AKeyOfAPartNotOfferedOpensTheFirstPositionOfTheFirstPart)
{
    // The parts are passed in reverse order, so the fallback proves to be the first part offered
    // and not the main form. CIT-8/O.P_9999 names an offered part but no existing position and
    // falls back the same way as an empty key.
    for (const char* key : {"CIT/M.P_1", "Podmiot.NIP", "CIT-8/O.P_9999", ""}) {
        auto dialog = ValueDialog(QString::fromLatin1(key), true, {QStringLiteral("CIT-8/O"), QStringLiteral("CIT-8")});
        EXPECT_EQ(dialog->SelectedKey(), QStringLiteral("CIT-8/O.P_7")) << key;
        EXPECT_TRUE(dialog->CaptionLabel()->text().startsWith(QStringLiteral("Dochody (przychody) wolne od podatku"))) << key;
    }
    // Both keys exist in the form, but the dialog may only show positions of the parts it was
    // given.
    for (const char* key : {"P_21", "CIT-8/O.P_7"}) {
        auto dialog = ValueDialog(QString::fromLatin1(key), true, {QStringLiteral("ORD-ZU")});
        EXPECT_EQ(dialog->SelectedKey(), QStringLiteral("ORD-ZU.P_13")) << key;
        EXPECT_FALSE(dialog->PartCombo()->isEnabled()) << "one part offered, nothing to choose";
    }
    // With no parts there is no position to fall back to, so the constructor throws instead of
    // opening an empty window.
    EXPECT_EQ(MessageOf([] { ValueDialog(QStringLiteral("P_21"), true, QStringList()); }),
              QString::fromUtf8("Okno pozycji zeznania wymaga części zeznania."));
}

TEST(KrCit8ValueForm, WithoutTheRightItOnlyShowsAndCloses)
{
    // P_21 has a value to look at, and the last argument takes away the right to edit it.
    auto dialog = ValueDialog(QStringLiteral("P_21"), false);
    EXPECT_FALSE(dialog->ValueEdit()->isEnabled());
    EXPECT_TRUE(dialog->PartCombo()->isEnabled());
    EXPECT_TRUE(dialog->PositionCombo()->isEnabled()) << "positions may still be looked through";
    // The buttons are not created at all in this mode, so code using these getters has to expect
    // null.
    EXPECT_EQ(dialog->RestoreButton(), nullptr);
    EXPECT_EQ(dialog->SaveButton(), nullptr);
    QStringList buttons;
    // The ampersand marking the keyboard shortcut is part of a Qt button's text, so it is removed
    // before comparing.
    for (QPushButton* b : dialog->Footer()->findChildren<QPushButton*>())
        buttons << b->text().remove(QLatin1Char('&'));
    EXPECT_EQ(buttons, QStringList({QStringLiteral("Zamknij")}));
    EXPECT_EQ(dialog->StatusText(), KrCit8DialogReadOnlyNotice());
    EXPECT_FALSE(dialog->StatusIsError());
    // Both methods check the right themselves and do not rely on the missing buttons.
    EXPECT_FALSE(dialog->Apply());
    EXPECT_FALSE(dialog->RestoreCalculated());
    EXPECT_EQ(dialog->EditResult().Key, QString());
}

TEST(KrCit8ValueForm, TypedAndSavedByKeys)
{
    // Execute blocks in its own event loop until the dialog closes, so the user's part is queued
    // beforehand. The timer fires inside that loop, when the dialog is already the active modal
    // widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKrCit8Value*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Qt reports a focus widget only for the active window, so the window has to be active
        // before the focus is compared.
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        ASSERT_EQ(QApplication::focusWidget(), form->ValueEdit()) << "the value takes the typing first";
        // The field opens with 1234,50; without selecting it first, the typed characters would be
        // added to that text.
        form->ValueEdit()->selectAll();
        QTest::keyClicks(form->ValueEdit(), "1 234,56");
        QTest::keyClick(form->ValueEdit(), Qt::Key_Return);
        // Still being visible means that the text was refused. The dialog is then closed by hand,
        // because otherwise Execute would not return and the test would hang instead of failing.
        if (form->isVisible()) {
            ADD_FAILURE() << form->StatusText().toStdString();
            form->reject();
        }
    });
    TKrCit8ValueEdit edit;
    ASSERT_TRUE(TfrmKrCit8Value::Execute(Form34(), MainAndSchedules, DialogReturn(), QStringLiteral("P_21"), true, edit));
    EXPECT_EQ(edit.Key, QStringLiteral("P_21"));
    EXPECT_EQ(edit.Value, QStringLiteral("1234.56"));
    EXPECT_FALSE(edit.Restore);

    // Escape hands nothing back.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKrCit8Value*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // The changed text makes sure that Escape drops an edit in progress and not merely an
        // untouched field.
        form->ValueEdit()->setText(QStringLiteral("5"));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // Filled with junk so that the checks below prove a cancelled Execute clears the result and
    // does not just leave it as it was.
    edit = {QStringLiteral("x"), QStringLiteral("y"), true};
    EXPECT_FALSE(TfrmKrCit8Value::Execute(Form34(), MainAndSchedules, DialogReturn(), QStringLiteral("P_21"), true, edit));
    EXPECT_EQ(edit.Key, QString());
    EXPECT_EQ(edit.Value, QString());
    EXPECT_FALSE(edit.Restore);
}

TEST(KrCit8TaxpayerForm, OpensWithTheReturnsDataAndTheCompanysOwnFieldsLocked)
{
    // With an empty dictionary the comparisons of the office below would have nothing to prove, so
    // the test stops here.
    ASSERT_FALSE(FirstOfficeCode().isEmpty()) << "the program's dictionary of tax offices";
    auto dialog = TaxpayerDialog();
    EXPECT_EQ(dialog->TitleText(), QStringLiteral("Dane podatnika"));
    EXPECT_EQ(dialog->SubtitleText(), QString::fromUtf8("Korekta zeznania CIT-8 (34)"));
    EXPECT_EQ(dialog->NipEdit()->text(), QStringLiteral("5250000001"));
    // NIP and full name come from the company data and stay locked even for a user who may edit
    // the rest.
    EXPECT_FALSE(dialog->NipEdit()->isEnabled());
    EXPECT_FALSE(dialog->FullNameEdit()->isEnabled());
    EXPECT_TRUE(dialog->CityEdit()->isEnabled());
    EXPECT_EQ(dialog->TaxOfficeCombo()->currentText(), TaxOfficeDisplayName(FirstOfficeCode()));
    // The office is shown as its code, a dash and its name; the code in front is what gets stored.
    EXPECT_TRUE(dialog->TaxOfficeCombo()->currentText().startsWith(FirstOfficeCode() + QStringLiteral(" - ")));
    EXPECT_EQ(dialog->TaxOfficeCombo()->count(), static_cast<int>(TaxOfficeList().size()));
    EXPECT_EQ(dialog->CountryEdit()->text(), QStringLiteral("PL")) << "an empty country is Poland";
    EXPECT_EQ(dialog->StreetEdit()->text(), QString::fromUtf8("Długa"));
    // The correction has no P_8 yet, and the dialog then offers the first kind.
    EXPECT_EQ(dialog->CorrectionKindCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("NIP i nazwa pochodzą z danych firmy - zmiana w danych firmy."));
    EXPECT_FALSE(dialog->StatusIsError());

    // A code missing from the dictionary shows as stored; a filing has no correction group.
    TKrCit8Return filing = DialogReturn();
    // An office code the dictionary does not list, to show that an unknown code is neither dropped
    // nor replaced when the dialog opens.
    KrCit8SetValue(filing.Values, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("9999"));
    KrCit8SetValue(filing.Values, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("CZ"));
    TfrmKrCit8Taxpayer other(nullptr, filing, true);
    EXPECT_EQ(other.TaxOfficeCombo()->currentText(), QStringLiteral("9999"));
    EXPECT_EQ(other.CountryEdit()->text(), QStringLiteral("CZ"));
    // The correction fields do not exist for a filing, so their getters return null and must be
    // tested before use.
    EXPECT_EQ(other.CorrectionKindCombo(), nullptr);
    EXPECT_EQ(other.JustificationMemo(), nullptr);

    // A correction of kind 2 shows its justification.
    TKrCit8Return correction = DialogReturn(c8pCorrection);
    // The stored kind is one more than the index in the list: kind 2 is shown at index 1.
    correction.SetManualValue(QStringLiteral("P_8"), QStringLiteral("2"));
    correction.SetManualValue(QStringLiteral("ORD-ZU.P_13"), QStringLiteral("Pominięty przychód."));
    TfrmKrCit8Taxpayer kind2(nullptr, correction, true);
    EXPECT_EQ(kind2.CorrectionKindCombo()->currentIndex(), 1);
    EXPECT_EQ(kind2.JustificationMemo()->toPlainText(), QString::fromUtf8("Pominięty przychód."));
}

TEST(KrCit8TaxpayerForm, TheFirstBrokenRuleIsShownAndNothingIsTakenOver)
{
    // Edit spoils an otherwise acceptable dialog, and Status is the one message that must follow.
    struct TCase {
        const char* What;
        std::function<void(TfrmKrCit8Taxpayer&)> Edit;
        const char* Status;
    };
    // The Polish address rules depend on the country. Clearing the country counts as Poland, which
    // the row proves by getting the complaint about the province and not one about the country.
    // With "de" the town is still required. Text of spaces and line breaks counts as empty, both
    // in the province and in the justification, and an office typed as a name is refused because
    // it carries no code.
    const TCase cases[] = {
        {"no office", [](TfrmKrCit8Taxpayer& F) { F.TaxOfficeCombo()->setEditText(QString()); },
         "Wybierz urząd skarbowy z listy (kod - 4 cyfry)."},
        {"office typed as a name", [](TfrmKrCit8Taxpayer& F) { F.TaxOfficeCombo()->setEditText(QStringLiteral("Urząd w Radomiu")); },
         "Wybierz urząd skarbowy z listy (kod - 4 cyfry)."},
        {"country", [](TfrmKrCit8Taxpayer& F) { F.CountryEdit()->setText(QStringLiteral("D1")); }, "Kod kraju - dwie litery (np. PL, DE)."},
        {"empty country is Poland", [](TfrmKrCit8Taxpayer& F) {
             F.CountryEdit()->clear();
             F.ProvinceEdit()->setText(QStringLiteral("  "));
         },
         "Podaj województwo."},
        {"district", [](TfrmKrCit8Taxpayer& F) { F.DistrictEdit()->clear(); }, "Podaj powiat."},
        {"commune", [](TfrmKrCit8Taxpayer& F) { F.CommuneEdit()->clear(); }, "Podaj gmina."},
        {"house", [](TfrmKrCit8Taxpayer& F) { F.HouseEdit()->clear(); }, "Podaj numer domu."},
        {"town", [](TfrmKrCit8Taxpayer& F) { F.CityEdit()->clear(); }, "Podaj miejscowość."},
        {"post code", [](TfrmKrCit8Taxpayer& F) { F.PostCodeEdit()->setText(QStringLiteral("00950")); }, "Kod pocztowy w postaci 00-000."},
        {"abroad, town", [](TfrmKrCit8Taxpayer& F) {
             F.CountryEdit()->setText(QStringLiteral("de"));
             F.CityEdit()->clear();
         },
         "Podaj miejscowość."},
        {"kind 2 without justification", [](TfrmKrCit8Taxpayer& F) {
             F.CorrectionKindCombo()->setCurrentIndex(1);
             F.JustificationMemo()->setPlainText(QStringLiteral(" \n "));
         },
         "Korekta z art. 81b § 1a Ordynacji podatkowej wymaga uzasadnienia przyczyn korekty."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto dialog = TaxpayerDialog();
        // A copy taken before the edit, so the last check can show that a refused Apply wrote none
        // of the values, not even those of fields that were in order.
        const TKrCit8Return before = dialog->Cit8Return();
        c.Edit(*dialog);
        EXPECT_FALSE(dialog->Apply());
        EXPECT_TRUE(dialog->StatusIsError());
        EXPECT_EQ(dialog->StatusText(), QString::fromUtf8(c.Status));
        EXPECT_EQ(dialog->Cit8Return().ValuesJson(), before.ValuesJson());
    }
}

TEST(KrCit8TaxpayerForm, TheAddressAndTheCorrectionAreTakenOverTrimmed)
{
    // Poland: every field as typed, trimmed; an emptied flat leaves the values.
    auto poland = TaxpayerDialog();
    // The spaces around the post code would break the 00-000 pattern, so passing here shows that
    // trimming comes before the check.
    poland->PostCodeEdit()->setText(QStringLiteral(" 00-950 "));
    poland->FlatEdit()->setText(QStringLiteral(" 3 "));
    poland->StreetEdit()->clear();
    // Index 1 is stored as kind 2, which requires the justification entered on the next line.
    poland->CorrectionKindCombo()->setCurrentIndex(1);
    poland->JustificationMemo()->setPlainText(QStringLiteral("  Pominięty przychód.  "));
    ASSERT_TRUE(poland->Apply()) << poland->StatusText().toStdString();
    const TKrCit8Values& values = poland->Cit8Return().Values;
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("Naglowek.KodUrzedu")), FirstOfficeCode());
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("Podmiot.KodKraju")), QStringLiteral("PL"));
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("Podmiot.KodPocztowy")), QStringLiteral("00-950"));
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("Podmiot.NrLokalu")), QStringLiteral("3"));
    // An emptied optional field removes its key instead of storing an empty text.
    EXPECT_FALSE(KrCit8HasValue(values, QStringLiteral("Podmiot.Ulica")));
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("Podmiot.Wojewodztwo")), QStringLiteral("MAZOWIECKIE"));
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("P_8")), QStringLiteral("2"));
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("ORD-ZU.P_13")), QString::fromUtf8("Pominięty przychód."));
    // Both values have to be marked as typed, because refilling the return keeps marked values and
    // computes the others anew.
    EXPECT_TRUE(poland->Cit8Return().IsManual(QStringLiteral("P_8")));
    EXPECT_TRUE(poland->Cit8Return().IsManual(QStringLiteral("ORD-ZU.P_13")));
    // The stored text stays 1234.5 and is not rewritten as 1234.50, so saving taxpayer data does
    // not touch the amounts.
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("P_21")), QStringLiteral("1234.5")) << "positions stay";
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("Podmiot.NIP")), QStringLiteral("5250000001"));

    // Abroad: the country upper-cased, the Polish division removed, only the town needed.
    auto abroad = TaxpayerDialog(c8pFiling);
    // Typed in lower case, stored as DE. The dialog is for a filing, so the last check of this
    // part can also show that no P_8 appears.
    abroad->CountryEdit()->setText(QStringLiteral("de"));
    // Five digits without a dash are refused for a Polish address but accepted abroad.
    abroad->PostCodeEdit()->setText(QStringLiteral("10115"));
    abroad->HouseEdit()->clear();
    ASSERT_TRUE(abroad->Apply()) << abroad->StatusText().toStdString();
    const TKrCit8Values& foreign = abroad->Cit8Return().Values;
    EXPECT_EQ(KrCit8ValueOf(foreign, QStringLiteral("Podmiot.KodKraju")), QStringLiteral("DE"));
    // The house number is gone because it was cleared above. The other three still held the
    // sample's data and are removed by the dialog, since they describe the Polish division of the
    // country.
    for (const char* key : {"Podmiot.Wojewodztwo", "Podmiot.Powiat", "Podmiot.Gmina", "Podmiot.NrDomu"})
        EXPECT_FALSE(KrCit8HasValue(foreign, QString::fromLatin1(key))) << key;
    EXPECT_EQ(KrCit8ValueOf(foreign, QStringLiteral("Podmiot.KodPocztowy")), QStringLiteral("10115"));
    EXPECT_FALSE(KrCit8HasValue(foreign, QStringLiteral("P_8"))) << "a filing has no kind of correction";

    // Kind 1 with an emptied justification removes it and its manual mark.
    TKrCit8Return correction = DialogReturn(c8pCorrection);
    // This return is put together by hand because it must already hold kind 2 and a justification
    // before the dialog opens.
    KrCit8SetValue(correction.Values, QStringLiteral("Naglowek.KodUrzedu"), FirstOfficeCode());
    correction.SetManualValue(QStringLiteral("P_8"), QStringLiteral("2"));
    correction.SetManualValue(QStringLiteral("ORD-ZU.P_13"), QStringLiteral("Stare uzasadnienie."));
    TfrmKrCit8Taxpayer kind1(nullptr, correction, true);
    // Back to index 0, stored as kind 1, which is accepted without a justification.
    kind1.CorrectionKindCombo()->setCurrentIndex(0);
    kind1.JustificationMemo()->clear();
    ASSERT_TRUE(kind1.Apply()) << kind1.StatusText().toStdString();
    EXPECT_EQ(KrCit8ValueOf(kind1.Cit8Return().Values, QStringLiteral("P_8")), QStringLiteral("1"));
    EXPECT_FALSE(KrCit8HasValue(kind1.Cit8Return().Values, QStringLiteral("ORD-ZU.P_13")));
    // The value and its mark are kept separately, so removing the text has to clear both.
    EXPECT_FALSE(kind1.Cit8Return().IsManual(QStringLiteral("ORD-ZU.P_13")));
}

TEST(KrCit8TaxpayerForm, WithoutTheRightEveryFieldIsLockedAndExecuteKeepsTheReturn)
{
    // It has to be a correction: for a filing the last two widgets in the list below would be
    // null.
    auto dialog = TaxpayerDialog(c8pCorrection, false);
    for (QWidget* w : std::initializer_list<QWidget*>{dialog->TaxOfficeCombo(), dialog->CountryEdit(), dialog->CityEdit(),
                                                      dialog->PostCodeEdit(), dialog->CorrectionKindCombo(), dialog->JustificationMemo()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(dialog->SaveButton(), nullptr);
    EXPECT_EQ(dialog->StatusText(), KrCit8DialogReadOnlyNotice());
    EXPECT_FALSE(dialog->StatusIsError());
    // A disabled field can still be changed from code, so this reaches Apply with a changed town
    // and shows that Apply itself refuses and leaves Warszawa in the return.
    dialog->CityEdit()->setText(QStringLiteral("Radom"));
    EXPECT_FALSE(dialog->Apply());
    EXPECT_EQ(KrCit8ValueOf(dialog->Cit8Return().Values, QStringLiteral("Podmiot.Miejscowosc")), QStringLiteral("Warszawa"));

    // Saved, Execute hands back the edited copy; closed, the return stays as it was.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKrCit8Taxpayer*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->CityEdit()->setText(QStringLiteral("Radom"));
        form->SaveButton()->click();
        // A refused save leaves the dialog open, and closing it here lets the blocked Execute
        // return so that the failure is reported.
        if (form->isVisible()) {
            ADD_FAILURE() << form->StatusText().toStdString();
            form->reject();
        }
    });
    // The return is both input and output of Execute. The office is set first, as the save would
    // otherwise be refused.
    TKrCit8Return r = DialogReturn();
    KrCit8SetValue(r.Values, QStringLiteral("Naglowek.KodUrzedu"), FirstOfficeCode());
    ASSERT_TRUE(TfrmKrCit8Taxpayer::Execute(r, true));
    EXPECT_EQ(KrCit8ValueOf(r.Values, QStringLiteral("Podmiot.Miejscowosc")), QStringLiteral("Radom"));

    // The second run opens the same return without the right to edit and is left with Escape. The
    // town is still Radom from the first run, so a cancelled Execute writes nothing back.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKrCit8Taxpayer*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(TfrmKrCit8Taxpayer::Execute(r, false));
    EXPECT_EQ(KrCit8ValueOf(r.Values, QStringLiteral("Podmiot.Miejscowosc")), QStringLiteral("Radom"));
}
