/*
 * Edits one account of a fiscal year's chart. The constructor fills the controls from FAccount and
 * only then connects the signals; from there on the typed number drives the parent lookup and the
 * kind, and the kind and markers drive the explanatory line. Saving goes the other way:
 * ReadAccount builds a new account from the controls, Save validates and stores it, and only then
 * does it replace FAccount, which Execute copies back to the caller. FUpdating marks changes made
 * by the code, so that they are not taken for the user's choice.
 */
#include "ledger/windows/uKrAccountForm.h"

#include "ledger/core/uKrChartTemplates.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The numeric values of these fields index FMarkers and FMarkerCodes, which hold three entries
// each, so they must stay within 0 to 2.
constexpr TKrMarkerField KrAccountMarkerFields[] = {kmfS12_1, kmfS12_2, kmfS12_3};

const QString KrAccountReadOnlyNotice = QStringLiteral(
    "Tylko podgląd - zmiany planu kont wymagają prawa „Księgi rachunkowe - plan kont, lata obrotowe, schematy, ustawienia”.");

} // namespace

// Editing needs both the right and an open year: with ACanEdit true and a closed year, FCanEdit is
// still false, and the status line set at the end names the closed year as the reason.
TfrmKrAccount::TfrmKrAccount(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrYear& AYear,
                             const TKrAccount& AAccount, bool ACanEdit, const QString& AUserName)
    : TAppCodeForm(AOwner, AAccount.Id != 0 ? QStringLiteral("Konto ") + AAccount.Number : QStringLiteral("Nowe konto"),
                   Format(QStringLiteral("%s (NIP %s), rok obrotowy %s"), ACompany.ShortName, ACompany.NipText(),
                          AYear.DisplayName())),
      FRepository(ARepository), FYear(AYear), FAccount(AAccount), FUserName(AUserName),
      FCanEdit(ACanEdit && !AYear.IsClosed())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno konta wymaga repozytorium ksiąg."));
    resize(760, height());

    TLayoutGroup* account = AddGroup(Body(), QStringLiteral("Konto"));
    TLayoutGroup* numberRow = AddPanel(account, TLayoutDirection::Horizontal);
    FNumber = AddText(numberRow, QStringLiteral("Numer:"), 50, 170);
    FNumber->setToolTip(QStringLiteral(
        "Konto syntetyczne: 1-5 cyfr (pierwsza - zespół kont); analityka: <konto nadrzędne>-<segment>, np. 402-01"));
    FParentInfo = AddSummaryLabel(numberRow);
    FName = AddText(account, QStringLiteral("Nazwa:"), 200);
    TLayoutGroup* kindRow = AddPanel(account, TLayoutDirection::Horizontal);
    // Combo indexes are cast to the enum and back when the account is loaded and read, so the
    // captions must follow the enum order from zero. The same holds for the dictionary, tax
    // category and income source combos.
    FKind = AddCombo(kindRow, QStringLiteral("Rodzaj:"), KrEnumCaptions(kakOffBalance, &KrAccountKindCaption), 200);
    FCurrency = AddText(kindRow, QStringLiteral("Waluta:"), 3, 60);
    FCurrency->setToolTip(QStringLiteral("Konto walutowe: kod waluty (np. EUR); puste - konto złotowe"));
    FSettlement = AddCheck(kindRow, QStringLiteral("Rozrachunkowe"));
    FActive = AddCheck(kindRow, QStringLiteral("Aktywne"));
    FDictionary = AddCombo(account, QStringLiteral("Słownik analityki:"),
                           KrEnumCaptions(kdkCurrency, &KrDictionaryKindCaption), 200);
    FDictionary->setToolTip(QStringLiteral("Analityka tworzona automatycznie z kartoteki (np. 201-00123 z kontrahenta)"));
    FDescription = AddText(account, QStringLiteral("Opis:"), 500);

    TLayoutGroup* markers = AddGroup(Body(), QStringLiteral("Znaczniki JPK_KR_PD"));
    for (TKrMarkerField f : KrAccountMarkerFields) {
        TFilterComboBox* combo = AddSearchCombo(markers, MarkerFieldName(f) + u':', {});
        combo->setToolTip(MarkerFieldCaption(f) + QStringLiteral(" - wpisz kod albo fragment opisu"));
        // The statement paths are long: the list must not widen the dialog to the longest of them.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(40);
        FMarkers[static_cast<int>(f)] = combo;
    }
    FMarkerInfo = AddLabel(markers, QString(), true);

    TLayoutGroup* cit = AddGroup(Body(), QStringLiteral("Podatek dochodowy (CIT)"));
    TLayoutGroup* citRow = AddPanel(cit, TLayoutDirection::Horizontal);
    FTaxCategory = AddCombo(citRow, QStringLiteral("Kategoria podatkowa:"),
                            KrEnumCaptions(ktcNonTaxableRevenue, &KrTaxCategoryCaption), 280);
    FIncomeSource = AddCombo(citRow, QStringLiteral("Źródło przychodów:"),
                             KrEnumCaptions(kisCapitalGains, &KrIncomeSourceCaption), 260);

    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FUpdating = true;
    try {
        FNumber->setText(FAccount.Number);
        FName->setText(FAccount.Name);
        FKind->setCurrentIndex(static_cast<int>(FAccount.Kind));
        FSettlement->setChecked(FAccount.Settlement);
        FCurrency->setText(FAccount.CurrencyCode);
        FDictionary->setCurrentIndex(static_cast<int>(FAccount.Dictionary));
        FActive->setChecked(FAccount.Active);
        FDescription->setText(FAccount.Description);
        for (TKrMarkerField f : KrAccountMarkerFields)
            FillMarkers(f, AccountMarker(f, FAccount));
        FTaxCategory->setCurrentIndex(static_cast<int>(FAccount.TaxCategory));
        FIncomeSource->setCurrentIndex(static_cast<int>(FAccount.IncomeSource));
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    // The kind of a stored account counts as chosen, so editing its number does not replace it
    // with a suggestion. A parent found for the number still overrides it.
    FKindTouched = FAccount.Id != 0;

    // Connected after the fields are filled, so loading an account runs none of these handlers;
    // the two updates are called by hand further down.
    connect(FNumber, &QLineEdit::textChanged, this, [this] { UpdateFromNumber(); });
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // The signal looks the same for a click and for SetKindQuietly. Without this test, a kind
        // derived from the number would count as the user's own and stop further suggestions.
        if (FUpdating)
            return;
        FKindTouched = true;
        UpdateMarkerInfo();
    });
    for (TFilterComboBox* combo : FMarkers)
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateMarkerInfo(); });

    const QList<QWidget*> inputs{FNumber, FName, FKind, FSettlement, FCurrency, FDictionary, FActive, FDescription,
                                 FMarkers[0], FMarkers[1], FMarkers[2], FTaxCategory, FIncomeSource};
    for (QWidget* w : inputs)
        w->setEnabled(FCanEdit);
    // Must follow the loop above, which enables the kind combo along with the rest; this call
    // disables it again when the account has a parent.
    UpdateFromNumber();
    UpdateMarkerInfo();
    if (!FCanEdit)
        SetStatus(FYear.IsClosed() ? QStringLiteral("Rok obrotowy jest zamknięty - konto tylko do podglądu.")
                                   : KrAccountReadOnlyNotice);
}

bool TfrmKrAccount::Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrYear& AYear,
                            TKrAccount& AAccount, bool ACanEdit, const QString& AUserName)
{
    EnsureAppTheme();
    TfrmKrAccount form(nullptr, ARepository, ACompany, AYear, AAccount, ACanEdit, AUserName);
    if (form.exec() != mrOk)
        return false;
    AAccount = form.FAccount;
    return true;
}

// Builds two parallel lists, so that row i of the combo stands for entry i of FMarkerCodes. Row 0
// is "(brak)" with an empty code, which makes "no marker" an ordinary choice.
void TfrmKrAccount::FillMarkers(TKrMarkerField AField, const QString& ACode)
{
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(AField, FYear.UnitType);
    QStringList items{QStringLiteral("(brak)")};
    QStringList codes{QString()};
    for (const TKrMarker& m : MarkerDictionary(dictionary)) {
        items << m.Code + QStringLiteral(" - ") + m.PathText();
        codes << m.Code;
    }
    // A stored code the list lacks stays visible and is saved again unchanged unless another is picked.
    const QString code = ACode.trimmed();
    if (!code.isEmpty() && !MarkerExists(dictionary, code)) {
        items << code + QStringLiteral(" - (spoza słownika)");
        codes << code;
    }
    TFilterComboBox* combo = MarkerCombo(AField);
    {
        // Refilling changes the current index while FMarkerCodes still holds the old list. With
        // signals on, a listener calling MarkerOf would pair a new row with an old code.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
    }
    FMarkerCodes[static_cast<int>(AField)] = codes;
    SelectMarker(AField, code);
}

// The first match wins and an empty code matches row 0. When nothing matches, the current choice
// is left as it was.
bool TfrmKrAccount::SelectMarker(TKrMarkerField AField, const QString& ACode)
{
    const QString code = ACode.trimmed();
    const QStringList& codes = FMarkerCodes[static_cast<int>(AField)];
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].compare(code, Qt::CaseInsensitive) == 0) {
            MarkerCombo(AField)->setCurrentIndex(i);
            return true;
        }
    return false;
}

QString TfrmKrAccount::MarkerOf(TKrMarkerField AField) const
{
    const TFilterComboBox* combo = MarkerCombo(AField);
    const int index = combo->currentIndex();
    const QStringList& codes = FMarkerCodes[static_cast<int>(AField)];
    if (index < 0 || index >= codes.size())
        return {};
    // A text typed over the chosen item that names no item chooses nothing.
    if (combo->isEditable() && combo->currentText() != combo->itemText(index) &&
        combo->findText(combo->currentText(), Qt::MatchFixedString) < 0)
        return {};
    return codes[index];
}

// Puts back the earlier value of the flag instead of false, so a call made during a larger update
// does not end that update's protection.
void TfrmKrAccount::SetKindQuietly(TKrAccountKind AKind)
{
    const bool updating = FUpdating;
    FUpdating = true;
    FKind->setCurrentIndex(static_cast<int>(AKind));
    FUpdating = updating;
}

// Runs on every change of the number. For "402-01" it looks for the parent account 402 in this
// year and takes over its kind; for "402" there is no parent, and the kind is only suggested,
// provided the user has not picked one.
void TfrmKrAccount::UpdateFromNumber()
{
    const QString number = NormalizeAccountNumber(FNumber->text());
    const bool sub = AccountLevel(number) > 1;
    QString info;
    bool parentFound = false;
    if (sub) {
        TKrAccount parent;
        parentFound = FRepository->FindAccountByNumber(FYear.Id, ParentAccountNumber(number), parent);
        if (parentFound) {
            info = QStringLiteral("Konto nadrzędne: ") + parent.DisplayName();
            SetKindQuietly(parent.Kind);
        } else {
            info = Format(QStringLiteral("Brak konta nadrzędnego %s w planie kont"), ParentAccountNumber(number));
        }
    } else {
        if (!number.isEmpty())
            info = QStringLiteral("Konto syntetyczne (księga główna)");
        // The validity check keeps a half-typed or malformed number from changing the kind.
        if (!FKindTouched && IsValidAccountNumber(number))
            SetKindQuietly(KrSuggestAccountKind(number));
    }
    FParentInfo->setText(info);
    FParentInfo->setToolTip(info);
    // A sub-account always has its parent's kind; while the parent is missing there is none to take.
    FKind->setEnabled(FCanEdit && !parentFound);
    // SetKindQuietly silences the kind handler, so the marker line, which also depends on the
    // kind, has to be refreshed here.
    if (!FUpdating)
        UpdateMarkerInfo();
}

void TfrmKrAccount::UpdateMarkerInfo()
{
    if (FUpdating || !FMarkerInfo)
        return;
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(kmfS12_1, FYear.UnitType);
    const QString code = MarkerOf(kmfS12_1);
    QString text;
    TKrMarker marker;
    // Three outcomes: no code, a code found in the list, and a code outside it. The last one
    // occurs when a stored code was added by FillMarkers as an extra row.
    if (code.isEmpty())
        text = QStringLiteral("S_12_1: brak znacznika - konto najniższego poziomu bez znacznika blokuje utworzenie JPK_KR_PD.");
    else if (FindMarker(dictionary, code, marker))
        text = QStringLiteral("S_12_1: ") + marker.Path;
    else
        text = Format(QStringLiteral("S_12_1: kodu %s nie ma w słowniku „%s”."), code, MarkerDictionaryCaption(dictionary));
    // An index of -1 is no valid kind, so the comparison of marker and kind is skipped then.
    if (FKind->currentIndex() >= 0) {
        const QString warning = CheckMarkerAgainstAccountKind(static_cast<TKrAccountKind>(FKind->currentIndex()), dictionary, code);
        if (!warning.isEmpty())
            text += QStringLiteral(" Uwaga: ") + warning;
    }
    FMarkerInfo->setText(text);
}

// Starts from a copy of FAccount, so the id and whatever else the dialog does not show are carried
// through to the save. Texts are trimmed and the currency is put in capitals: " eur " becomes
// "EUR".
TKrAccount TfrmKrAccount::ReadAccount() const
{
    TKrAccount a = FAccount;
    a.Number = NormalizeAccountNumber(FNumber->text());
    a.Name = FName->text().trimmed();
    if (FKind->currentIndex() >= 0)
        a.Kind = static_cast<TKrAccountKind>(FKind->currentIndex());
    a.Settlement = FSettlement->isChecked();
    a.CurrencyCode = FCurrency->text().trimmed().toUpper();
    if (FDictionary->currentIndex() >= 0)
        a.Dictionary = static_cast<TKrDictionaryKind>(FDictionary->currentIndex());
    a.Active = FActive->isChecked();
    a.Description = FDescription->text().trimmed();
    a.MarkerS12_1 = MarkerOf(kmfS12_1);
    a.MarkerS12_2 = MarkerOf(kmfS12_2);
    a.MarkerS12_3 = MarkerOf(kmfS12_3);
    if (FTaxCategory->currentIndex() >= 0)
        a.TaxCategory = static_cast<TKrTaxCategory>(FTaxCategory->currentIndex());
    if (FIncomeSource->currentIndex() >= 0)
        a.IncomeSource = static_cast<TKrIncomeSource>(FIncomeSource->currentIndex());
    return a;
}

bool TfrmKrAccount::Save()
{
    // The rule is enforced here too, since Save is public and can be called without the footer
    // button.
    if (!FCanEdit)
        return false;
    TKrAccount a = ReadAccount();
    QString error = a.Validate();
    // Keeps the first error: the markers are checked only while the account's own validation found
    // nothing, and later markers do not overwrite an earlier message.
    for (TKrMarkerField f : KrAccountMarkerFields)
        if (error.isEmpty())
            error = ValidateMarker(f, FYear.UnitType, AccountMarker(f, a));
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    try {
        // Works on the local copy, so a refused save leaves FAccount untouched and the dialog open
        // with the user's input. Only EKrError becomes a status message; other exceptions pass on
        // to the caller.
        FRepository->SaveAccount(a, FUserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FAccount = a;
    return true;
}
