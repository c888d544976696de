/*
 * Builds two tabbed dialogs in code, one for a single aid record and one for the applicant's
 * details, and turns their controls back into records. Each constructor creates the controls and
 * then fills them from a private copy of the record. Aid and Applicant go the other way: they
 * start from that copy and overlay what the controls hold, so fields without a control survive.
 * Save hands the result to the repository and replaces the copy only on success, and Execute
 * returns that copy to its caller. In the aid dialog, edits that affect the limit, the euro value
 * or the notification box run into UpdateInfo, which recomputes its texts from a fresh Aid.
 */
#include "assets/register/uDeMinimisAidForm.h"

#include "db/uAppDateText.h"
#include "db/uSessionUser.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace {

// Turns an invalid date into 0, the value this code reads as "no date". Callers test for 0 before
// they look up a rate or a limit period.
TDateTime DmaDay(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// The inverse of DmaDay: 0 or a negative day becomes a null QDate instead of a date near the start
// of the TDateTime scale.
void DmaSetDay(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->SetDate(ADay > 0 ? ToQDate(ADay) : QDate());
}

// Changes only the WindowText role of the label's own palette, so its other colours stay as they
// are.
void DmaSetColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

// The competition authority's table fetched on a worker; the process's table and the stored copy are
// written here, on the main thread, once the worker is done.
bool DmaDownloadRates(TDeMinimisRepository* ARepository, TDeMinimisBaseRates& ARates, QString& AError)
{
    // The worker's lambda writes rows, fetched and AError through references to this stack frame.
    // They may be read only after Run has returned.
    TDeMinimisBaseRates rows;
    bool fetched = false;
    TAppBackgroundWork::Run(
        QStringLiteral("Stopa UOKiK"), [&](const TAppWorkProgress&) { fetched = FetchDeMinimisRates(rows, AError); },
        QString::fromUtf8("Pobieranie stóp bazowych ze strony UOKiK…"), QString(), true);
    if (!fetched) {
        // A failed download hands back an empty table and leaves the process's table as it was.
        // FetchDiscountRate then uses CurrentDeMinimisRates instead.
        ARates.clear();
        return false;
    }
    // The process's table is set first, because the two reads below, the one for the caller and
    // the one for the stored copy, are taken from it.
    SetDownloadedDeMinimisRates(rows);
    ARates = CurrentDeMinimisRates();
    // Storing is best effort: a failure is logged and the function still returns true, since the
    // process's table already has the new rates.
    try {
        // The stored copy is the rates update's, whoever asked for the download.
        const TSystemWorkScope update;
        if (ARepository)
            ARepository->SaveBaseRates(DownloadedDeMinimisRates(), Now());
    } catch (const Exception& e) {
        LogWarning(QString::fromUtf8("Nie zapisano stóp bazowych UOKiK (de minimis): ") + e.Message());
    }
    return true;
}

const QColor DmaOverLimitColour(192, 0, 0);

} // namespace

// Gives grouped thousands and two decimals without a unit; the callers add the word "euro" in
// their own texts.
QString EuroAmountText(Currency AAmount)
{
    return FormatCurr(QStringLiteral(",0.00"), AAmount);
}

// ---- the aid dialog ----

TfrmDeMinimisAid::TfrmDeMinimisAid(QWidget* AOwner, TDeMinimisRepository* ARepository, const TDeMinimisAid& AAid,
                                   const TDeMinimisAids& AAids, const QString& AUser, TEuroRateFunc AEuroRate, const TFixedAssets& AAssets)
    : TAppCodeForm(AOwner, AAid.Id == 0 ? QStringLiteral("Nowa pomoc") : QStringLiteral("Pomoc"), DeMinimisSourceText(AAid.Source)),
      FRepository(ARepository), FAid(AAid), FAids(AAids), FUser(AUser), FEuroRate(std::move(AEuroRate)), FAssets(AAssets)
{
    // Save uses FRepository without a test, so a missing repository is refused before any control
    // is built.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno pomocy de minimis wymaga rejestru pomocy."));
    resize(760, 600);
    // These two flags can be fixed here because Aid changes the source only for records that are
    // neither a one-off depreciation nor a contribution holiday.
    const bool oneOff = FAid.Source == dmsOneOffDepreciation;
    const bool holiday = FAid.Source == dmsContributionHoliday;
    // The repository is read when the provider is called, not now. The provider can be replaced
    // through RatesProvider before FetchDiscountRate is used.
    FRatesProvider = [this](TDeMinimisBaseRates& ARates, QString& AError) { return DmaDownloadRates(FRepository, ARates, AError); };

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);

    TLayoutGroup* aidTab = AddGroup(tabs, QStringLiteral("Pomoc"));
    // The row order is a contract: row 0 stands for dmsOther and row 1 for dmsNonDeMinimis, both
    // when the combo is filled below and when Aid reads it.
    FKind = AddCombo(aidTab, QStringLiteral("Rodzaj:"),
                     {DeMinimisSourceText(dmsOther), DeMinimisSourceText(dmsNonDeMinimis) + QStringLiteral(" (te same koszty)")}, 360);
    // The extra first row shifts the cards by one, so FAssets[0] is row 1 and row 0 means no card.
    QStringList assets{QStringLiteral("(nie dotyczy)")};
    for (const TFixedAsset& a : FAssets)
        assets << a.Caption();
    FAsset = AddCombo(aidTab, QString::fromUtf8("Dotyczy środka trwałego:"), assets, 360);
    FDescription = AddText(aidTab, oneOff ? QString::fromUtf8("Środek trwały:") : QStringLiteral("Opis pomocy:"), 300);
    FGrantDate = AddDate(aidTab, QStringLiteral("Dzień udzielenia pomocy:"));
    QStringList modes;
    // The list must follow the numeric order of the enum, because the stored mode is cast straight
    // to a row index below and Aid reads row 1 as gdmPayment.
    for (const TDeMinimisGrantDateMode m : {gdmFirstDay, gdmPayment})
        modes << DeMinimisGrantDateModeText(m);
    FDateMode = AddCombo(aidTab, QString::fromUtf8("Dzień udzielenia według:"), modes, 360);
    FPaymentInfo = AddLabel(aidTab, QString(), true);
    FGrantor = AddText(aidTab, QString::fromUtf8("Podmiot udzielający pomocy:"), 300);
    FLegalBasis = AddText(aidTab, QStringLiteral("Podstawa prawna:"), 500);
    FAidForm = AddText(aidTab, QStringLiteral("Forma pomocy:"), 200);

    TLayoutGroup* valueTab = AddGroup(tabs, QString::fromUtf8("Wyliczenie wartości (jednorazowy odpis)"));
    FInitialValue = AddNumber(valueTab, QString::fromUtf8("Wartość początkowa (zł):"), 2, 140);
    // Shown for information only: Aid does not read this field back, so the calculation uses the
    // initial value of the record.
    FInitialValue->setReadOnly(true);
    FOneOff = AddNumber(valueTab, QString::fromUtf8("Odpis jednorazowy (zł):"), 2, 140);
    FStandardRate = AddNumber(valueTab, QStringLiteral("Stawka z wykazu (%):"), 2, 140);
    FTaxRate = AddNumber(valueTab, QStringLiteral("Stawka podatku (%):"), 2, 140);
    TLayoutGroup* discountRow = AddPanel(valueTab, TLayoutDirection::Horizontal);
    // Four decimals here, against two for the other percentages on this page. All the rates are
    // entered as per cent, so 19 means 19%.
    FDiscountRate = AddNumber(discountRow, QStringLiteral("Stopa referencyjna (%):"), 4, 140);
    AddButton(discountRow, QStringLiteral("Stopa UOKiK"), TAppIcon::aiExchangeRate, [this] { FetchDiscountRate(); });
    AddButton(valueTab, QStringLiteral("Przelicz wartość"), TAppIcon::aiRefresh, [this] { Recalculate(); });
    AddLabel(valueTab,
             QString::fromUtf8("Stawka podatku: 32 - skala podatkowa, 19 - podatek liniowy. Stopa referencyjna (stopa bazowa Komisji "
                               "Europejskiej + 1 pkt proc.) z dnia udzielenia pomocy - „Stopa UOKiK” pobiera ją ze strony UOKiK (bez "
                               "połączenia - z tabeli programu). Wartość z programu jest szacunkowa - ostateczną podaje urząd w "
                               "zaświadczeniu."),
             true);

    TLayoutGroup* certificateTab = AddGroup(tabs, QString::fromUtf8("Wartość i zaświadczenie"));
    FValuePln = AddNumber(certificateTab, QString::fromUtf8("Wartość brutto (zł):"), 2, 140);
    TLayoutGroup* euroRow = AddPanel(certificateTab, TLayoutDirection::Horizontal);
    FEuroRateEdit = AddNumber(euroRow, QStringLiteral("Kurs euro (NBP):"), 4, 140);
    FEuroRateButton = AddButton(euroRow, QStringLiteral("Kurs NBP"), TAppIcon::aiExchangeRate, [this] { FetchEuroRate(); });
    // An empty rate function leaves only manual entry, so the button is disabled rather than doing
    // nothing when clicked.
    FEuroRateButton->setEnabled(static_cast<bool>(FEuroRate));
    FEuroInfo = AddLabel(certificateTab, QString(), true);
    FLimitInfo = AddLabel(certificateTab, QString(), false);
    FLimitInfo->setWordWrap(true);
    TLayoutGroup* stateGroup = AddGroup(certificateTab, QString::fromUtf8("Stan i zaświadczenie"));
    QStringList states;
    // Rows are cast to and from TDeMinimisState, so this order must match the enum's values 0, 1
    // and 2.
    for (const TDeMinimisState s : {dmtEstimated, dmtConfirmed, dmtCancelled})
        states << DeMinimisStateText(s);
    FState = AddCombo(stateGroup, QStringLiteral("Stan:"), states, 300);
    TLayoutGroup* certificateRow = AddPanel(stateGroup, TLayoutDirection::Horizontal);
    FCertificateNo = AddText(certificateRow, QString::fromUtf8("Nr zaświadczenia:"), 100, 200);
    FCertificateDate = AddDate(certificateRow, QStringLiteral("z dnia:"));
    FOfficeNotified = AddCheck(stateGroup, QString::fromUtf8("Urząd powiadomiony o anulowaniu pomocy z zaświadczeniem"));
    FNotes = AddMemo(stateGroup, QStringLiteral("Uwagi:"), 60);

    FSaveButton = AddEntryFooter(true, [this] { return Save(); });

    // What the kind does not use stays out of sight.
    SetControlVisible(FKind, !oneOff && !holiday);
    SetControlVisible(FAsset, !oneOff && !holiday);
    SetControlVisible(FDateMode, holiday);
    SetControlVisible(FPaymentInfo, holiday);
    // Page 1 is the second group added to tabs, the one with the depreciation calculation. A group
    // inserted before it would shift the index and hide the wrong page.
    if (auto* pages = findChild<QTabWidget*>())
        pages->setTabVisible(1, oneOff);

    FKind->setCurrentIndex(FAid.Source == dmsNonDeMinimis ? 1 : 0);
    // Row 0 stays selected when the aid has no card or its card is not in FAssets. The test for a
    // positive AssetId keeps an aid without a card from matching a card whose Id is 0.
    int asset = 0;
    for (int i = 0; i < FAssets.size(); ++i)
        if (FAssets[i].Id == FAid.AssetId && FAid.AssetId > 0)
            asset = i + 1;
    FAsset->setCurrentIndex(asset);
    FDescription->setText(FAid.AssetName);
    DmaSetDay(FGrantDate, FAid.GrantDate);
    FDateMode->setCurrentIndex(static_cast<int>(FAid.DateMode));
    // The payment text is composed once, as neither the month nor the payment date can be changed
    // in this dialog. March 2025 is shown as 03.2025, and a PaymentDate of 0 selects the text for
    // unpaid contributions.
    if (holiday) {
        const QDate month = ToQDate(FAid.HolidayMonth);
        QString info = Format(QString::fromUtf8("Wartość pomocy - składki społeczne za %.2d.%d finansowane z budżetu państwa "
                                                "(deklaracja ZUS). "),
                              month.month(), month.year());
        info += FAid.PaymentDate > 0
            ? Format(QString::fromUtf8("Składki za ten miesiąc zapłacono %s."), DateToText(FAid.PaymentDate))
            : QString::fromUtf8("Składek za ten miesiąc nie zapłacono jeszcze w programie - do zapłaty dniem udzielenia jest termin "
                                "(20. dzień następnego miesiąca).");
        FPaymentInfo->setText(info);
    }
    FGrantor->setText(FAid.Grantor);
    FLegalBasis->setText(FAid.LegalBasis);
    FAidForm->setText(FAid.AidForm);
    FInitialValue->SetValue(FAid.InitialValue.ToDouble());
    FOneOff->SetValue(FAid.OneOffAmount.ToDouble());
    FStandardRate->SetValue(FAid.StandardRate.ToDouble());
    FTaxRate->SetValue(FAid.TaxRate.ToDouble());
    FDiscountRate->SetValue(FAid.DiscountRate.ToDouble());
    FValuePln->SetValue(FAid.ValuePln.ToDouble());
    FEuroRateEdit->SetValue(FAid.EuroRate);
    FState->setCurrentIndex(static_cast<int>(FAid.State));
    FCertificateNo->setText(FAid.CertificateNo);
    DmaSetDay(FCertificateDate, FAid.CertificateDate);
    FOfficeNotified->setChecked(FAid.OfficeNotified);
    FNotes->setPlainText(FAid.Notes);

    // The signals are connected only after the controls are filled, so loading a record starts no
    // handler. Connected earlier, ApplyDateMode could replace the stored grant date with a
    // computed one while the dialog opens.
    for (TNumberEdit* edit : {FValuePln, FEuroRateEdit})
        connect(edit, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    connect(FGrantDate, &TDateEdit::DateChanged, this, [this] { UpdateInfo(); });
    for (TFilterComboBox* combo : {FKind, FState})
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateInfo(); });
    // The certificate number matters to UpdateInfo because the box for notifying the office is
    // enabled only when there is one.
    connect(FCertificateNo, &QLineEdit::textChanged, this, [this] { UpdateInfo(); });
    connect(FDateMode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ApplyDateMode(); });
    // Until this flag is set, UpdateInfo returns at once, so a call that arrives during
    // construction does not read controls that do not exist yet.
    FBuilt = true;
    UpdateInfo();
}

// The dialog edits its own copy, so after a cancel AAid is untouched. On mrOk it is taken from
// FAid, which Save replaces only once the repository call has returned.
bool TfrmDeMinimisAid::Execute(TDeMinimisRepository* ARepository, TDeMinimisAid& AAid, const TDeMinimisAids& AAids,
                               const QString& AUser, TEuroRateFunc AEuroRate, const TFixedAssets& AAssets)
{
    EnsureAppTheme();
    TfrmDeMinimisAid form(nullptr, ARepository, AAid, AAids, AUser, std::move(AEuroRate), AAssets);
    if (form.exec() != mrOk)
        return false;
    AAid = form.FAid;
    return true;
}

// Starts from FAid so that values without an editable control, such as Id, HolidayMonth,
// PaymentDate, InitialValue and OneOffMonth, are carried over. Nothing is validated or stored
// here, so it can be called at any moment for a preview.
TDeMinimisAid TfrmDeMinimisAid::Aid() const
{
    TDeMinimisAid a = FAid;
    a.AssetName = FDescription->text().trimmed();
    a.Grantor = FGrantor->text().trimmed();
    a.LegalBasis = FLegalBasis->text().trimmed();
    a.AidForm = FAidForm->text().trimmed();
    a.CertificateNo = FCertificateNo->text().trimmed();
    a.Notes = FNotes->toPlainText().trimmed();
    a.GrantDate = DmaDay(FGrantDate);
    a.CertificateDate = DmaDay(FCertificateDate);
    // Only the fields that belong to the source are read. For the others the controls are hidden,
    // and the stored values stay in the copy.
    if (a.Source == dmsOneOffDepreciation) {
        a.OneOffAmount = FOneOff->AsCurrency();
        a.StandardRate = FStandardRate->AsCurrency();
        a.TaxRate = FTaxRate->AsCurrency();
        a.DiscountRate = FDiscountRate->AsCurrency();
    } else if (a.Source == dmsContributionHoliday) {
        a.DateMode = FDateMode->currentIndex() == 1 ? gdmPayment : gdmFirstDay;
    } else {
        a.Source = FKind->currentIndex() == 1 ? dmsNonDeMinimis : dmsOther;
        const int asset = FAsset->currentIndex();
        // Undoes the shift made by the extra first row: row 2 gives FAssets[1].Id, while row 0 or
        // no selection (-1) gives 0.
        a.AssetId = asset > 0 && asset <= FAssets.size() ? FAssets[asset - 1].Id : 0;
    }
    a.ValuePln = FValuePln->AsCurrency();
    // Rounded to the four decimals of the field, so a binary fraction does not reach the record:
    // 4.25678 becomes 42567.8, then 42568, then 4.2568.
    a.EuroRate = std::round(FEuroRateEdit->AsDouble() * 10000) / 10000;
    const int state = FState->currentIndex();
    // An index outside the three states, such as -1 for no selection, falls back to dmtEstimated
    // instead of being cast to a value the enum does not have.
    a.State = state >= 0 && state <= 2 ? static_cast<TDeMinimisState>(state) : dmtEstimated;
    a.OfficeNotified = FOfficeNotified->isChecked();
    return a;
}

// Works from Aid, so amounts and rates typed but not yet saved count, while the initial value and
// the month come from the record. The result overwrites whatever stands in the złoty field,
// including a value typed by hand.
void TfrmDeMinimisAid::Recalculate()
{
    if (FAid.Source != dmsOneOffDepreciation)
        return;
    const TDeMinimisAid a = Aid();
    FValuePln->SetValue(TDeMinimisRules::OneOffAidValue(a.InitialValue, a.OneOffAmount, a.OneOffMonth, a.StandardRate.ToDouble(),
                                                        a.TaxRate.ToDouble(), a.DiscountRate.ToDouble())
                            .ToDouble());
    UpdateInfo();
}

// Looks up the rate for the grant date now in the field, not for today. Without a rate function or
// a date it returns false silently.
bool TfrmDeMinimisAid::FetchEuroRate()
{
    const TDateTime day = DmaDay(FGrantDate);
    if (!FEuroRate || day == 0)
        return false;
    const double rate = FEuroRate(day);
    // Zero or less means that no rate is known for the day. The field keeps its number and the
    // status line asks for manual entry.
    if (rate <= 0) {
        SetStatus(QString::fromUtf8("Brak kursu euro NBP z dnia ") + DateToText(day) + QString::fromUtf8(" w programie - wpisz kurs "
                                                                                                         "ręcznie (tabela A NBP)."),
                  true);
        return false;
    }
    FEuroRateEdit->SetValue(rate);
    UpdateInfo();
    return true;
}

// Tries the provider first and the program's own table second, then picks the rate in force on the
// grant date. A hit is written to the field and the aid value is recalculated at once.
bool TfrmDeMinimisAid::FetchDiscountRate()
{
    const TDateTime day = DmaDay(FGrantDate);
    // Checked before the provider is called, so that no download starts when there is no day to
    // look up.
    if (day == 0) {
        SetStatus(QString::fromUtf8("Podaj dzień udzielenia pomocy - stopa obowiązuje w tym dniu."), true);
        return false;
    }
    TDeMinimisBaseRates rates;
    QString error;
    QString source = QStringLiteral("UOKiK");
    // The local table replaces whatever the provider left in rates. The error text, if there is
    // one, goes into the source name, so the user sees both where the rate came from and why.
    if (!FRatesProvider || !FRatesProvider(rates, error)) {
        rates = CurrentDeMinimisRates();
        source = QStringLiteral("tabela programu");
        if (!error.isEmpty())
            source += QStringLiteral(" (") + error + u')';
    }
    const double rate = DeMinimisDiscountRateAt(rates, day);
    if (rate <= 0) {
        SetStatus(Format(QString::fromUtf8("Brak stopy bazowej z dnia %s - wpisz stopę referencyjną ręcznie (komunikat UOKiK)."),
                         DateToText(day)),
                  true);
        return false;
    }
    // The rate goes into the field as returned, with nothing added here: the text below presents
    // it as already including the one percentage point above the base rate.
    FDiscountRate->SetValue(rate);
    Recalculate();
    SetStatus(Format(QString::fromUtf8("Stopa referencyjna z dnia %s: %s%% (stopa bazowa + 1 pkt proc.; źródło: %s)."), DateToText(day),
                     FormatFloat(QStringLiteral("0.00"), rate), source));
    return true;
}

// Refreshes the euro value, the limit line and the notification box from one snapshot of the
// controls. It writes to none of the fields whose signals lead here, so it cannot trigger itself.
void TfrmDeMinimisAid::UpdateInfo()
{
    if (!FBuilt)
        return;
    const TDeMinimisAid a = Aid();
    FEuroInfo->setText(a.EuroRate > 0 ? Format(QStringLiteral("Wartość pomocy: %s euro."), EuroAmountText(TDeMinimisRules::ValueEur(a)))
                                      : QString::fromUtf8("Wartość w euro - podaj kurs euro z dnia udzielenia pomocy."));
    // Notifying the office applies only to a cancelled aid that has a certificate number.
    // Disabling the box does not clear its tick, and Aid still reads it.
    FOfficeNotified->setEnabled(a.State == dmtCancelled && !a.CertificateNo.isEmpty());
    QColor colour = NormalTextColor();
    if (a.Source == dmsNonDeMinimis) {
        FLimitInfo->setText(QString::fromUtf8("Pomoc inna niż de minimis - nie liczy się do limitu 300 000 euro; w formularzu informacji "
                                              "- część D (pomoc na te same koszty: ten sam środek trwały)."));
    } else if (a.GrantDate == 0) {
        // Without a grant date there is no three-year period to add up, so the line is left empty.
        FLimitInfo->clear();
    } else {
        // The sum over the register ends at this aid's grant date, not today. The aid's own Id is
        // passed along because its value as now typed is added separately below.
        Currency total = TDeMinimisRules::UsedEurInThreeYears(FAids, a.GrantDate, a.Id);
        if (TDeMinimisRules::CountsTowardsLimit(a))
            total += TDeMinimisRules::ValueEur(a);
        const Currency limit = Currency::FromDouble(TDeMinimisRules::LimitEur);
        QString text = Format(QString::fromUtf8("Pomoc w okresie 3 lat do %s (z tą pozycją): %s euro z %s euro limitu."),
                              DateToText(a.GrantDate), EuroAmountText(total), EuroAmountText(limit));
        // Reaching the limit exactly is still within it. With a limit of 300 000, other aid of 290
        // 000 and this one of 10 000 pass, while 12 000 gives 302 000 and the warning.
        if (total > limit) {
            text += QString::fromUtf8(" PRZEKROCZONY LIMIT - pomoc w tej wysokości nie przysługuje.");
            colour = DmaOverLimitColour;
        }
        FLimitInfo->setText(text);
    }
    // Set on every path, so a line that was red returns to the normal colour once the total drops
    // or the kind changes.
    DmaSetColour(FLimitInfo, colour);
}

// The limit line has a colour of its own in its palette, so it is computed again once the base
// class has switched the theme.
void TfrmDeMinimisAid::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    UpdateInfo();
}

// Returns false on a bad date or a refusal by the register, which keeps the input in the dialog.
// Other exceptions are not caught here.
bool TfrmDeMinimisAid::Save()
{
    // Dates are checked before Aid is called, because DmaDay would turn an invalid one into 0, the
    // same as a date left empty.
    if (!CheckDateFields())
        return false;
    TDeMinimisAid a = Aid();
    try {
        FRepository->Save(a, FUser);
    } catch (const EDeMinimisError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // From now on SavedAid and the next Aid call start from the saved record, so a second save
    // builds on it.
    FAid = a;
    MarkSaved();
    return true;
}

// Picking a mode replaces the grant date, including one typed by hand, and then fetches the euro
// rate for the new day, since both depend on which day counts.
void TfrmDeMinimisAid::ApplyDateMode()
{
    if (FAid.Source != dmsContributionHoliday)
        return;
    const bool fromPayment = FDateMode->currentIndex() == 1;
    DmaSetDay(FGrantDate, TDeMinimisRules::HolidayGrantDate(FAid.HolidayMonth, fromPayment, FAid.PaymentDate));
    if (FEuroRate)
        FetchEuroRate();
    // FetchEuroRate refreshes the texts only when it finds a rate, so this call covers the other
    // cases.
    UpdateInfo();
}

// ---- the applicant dialog ----

TfrmDeMinimisApplicant::TfrmDeMinimisApplicant(QWidget* AOwner, TDeMinimisRepository* ARepository, const TDeMinimisApplicant& AApplicant,
                                               const TCompany& ACompany)
    : TAppCodeForm(AOwner, QStringLiteral("Dane do formularza informacji"), QStringLiteral("pomoc de minimis - ") + ACompany.ShortName),
      FRepository(ARepository), FApplicant(AApplicant)
{
    // Refused here because Save calls the repository without a test of its own.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Dane podmiotu wymagają rejestru pomocy de minimis."));
    resize(760, 560);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);

    TLayoutGroup* subject = AddGroup(tabs, QStringLiteral("Podmiot"));
    AddLabel(subject, Format(QString::fromUtf8("%s, NIP %s - nazwa, NIP i adres z danych firmy."), ACompany.Name, ACompany.NipText()), true);
    FCommune = AddText(subject, QStringLiteral("Identyfikator gminy (TERYT):"), 7, 100);
    FLegalForm = AddText(subject, QString::fromUtf8("Forma prawna („inna”):"), 200);
    QStringList sizes;
    // The rows are cast to and from TDeMinimisEnterpriseSize, so they must stay in the order of
    // the enum.
    for (const TDeMinimisEnterpriseSize s : {desMicro, desSmall, desMedium, desOther})
        sizes << DeMinimisEnterpriseSizeText(s);
    FSize = AddCombo(subject, QString::fromUtf8("Wielkość podmiotu:"), sizes, 300);
    TLayoutGroup* pkdRow = AddPanel(subject, TLayoutDirection::Horizontal);
    FPkd = AddText(pkdRow, QStringLiteral("Klasa PKD:"), 10, 100);
    FPkd2007 = AddCheck(pkdRow, QString::fromUtf8("według PKD 2007 (do 31.12.2026)"));
    FFounded = AddDate(subject, QStringLiteral("Data utworzenia podmiotu:"));
    AddLabel(subject,
             QString::fromUtf8("Identyfikator gminy - 7 cyfr z rejestru TERYT (GUS). Klasa PKD - działalność, w związku z którą podmiot "
                               "ubiega się o pomoc (gdy jest ich kilka - przynosząca największy przychód)."),
             true);

    TLayoutGroup* links = AddGroup(tabs, QString::fromUtf8("Powiązania"));
    AddLabel(links, QString::fromUtf8("Pkt 9 - powiązania z innymi przedsiębiorcami (zaznacz odpowiedzi „tak”):"), true);
    // Position in this table is meaning: entry i labels FLinks[i], which stands for bit i of
    // Links. Reordering the texts would change what stored records say.
    static const char* const linkTexts[] = {
        "a) większość praw głosu wspólników innego przedsiębiorcy",
        "b) prawo powołania lub odwołania większości zarządu lub rady innego przedsiębiorcy",
        "c) dominujący wpływ na innego przedsiębiorcę (umowa, dokumenty założycielskie)",
        "d) samodzielna kontrola większości praw głosu na podstawie porozumienia",
        "e) powiązanie z lit. a-d przez innego przedsiębiorcę",
    };
    for (int i = 0; i < 5; ++i)
        FLinks[i] = AddCheck(links, QString::fromUtf8(linkTexts[i]));
    TLayoutGroup* linkedRow = AddPanel(links, TLayoutDirection::Horizontal);
    FLinkedTaxIds = AddText(linkedRow, QString::fromUtf8("NIP powiązanych:"), 500, 220);
    FLinkedAid = AddNumber(linkedRow, QString::fromUtf8("Ich pomoc w 3 latach (euro):"), 2, 130);
    AddLabel(links, QString::fromUtf8("Pkt 10 - w okresie 3 lat przed wnioskiem podmiot:"), true);
    // The same contract as for the links, with entry i standing for bit i of Reorganization.
    static const char* const reorganizationTexts[] = {
        "a) powstał z połączenia przedsiębiorców",
        "b) przejął innego przedsiębiorcę",
        "c) powstał z podziału przedsiębiorcy",
        "d) powstał z przekształcenia przedsiębiorcy",
    };
    for (int i = 0; i < 4; ++i)
        FReorganizations[i] = AddCheck(links, QString::fromUtf8(reorganizationTexts[i]));
    FReorganizationNotes = AddMemo(links, QString::fromUtf8("NIP i pomoc tych przedsiębiorców:"), 50);

    TLayoutGroup* activity = AddGroup(tabs, QString::fromUtf8("Działalność i osoba"));
    FFishery = AddCheck(activity, QString::fromUtf8("Produkcja podstawowa produktów rybołówstwa i akwakultury"));
    FAgriculture = AddCheck(activity, QString::fromUtf8("Produkcja podstawowa produktów rolnych (załącznik I do TFUE)"));
    FAidForAgriFishery = AddCheck(activity, QString::fromUtf8("Pomoc przeznaczona na tę działalność"));
    FSeparation = AddText(activity, QString::fromUtf8("Rozdzielność rachunkowa (sposób):"), 500);
    FSameCosts = AddCheck(activity, QString::fromUtf8("Na te same koszty otrzymano pomoc inną niż de minimis"));
    FPerson = AddText(activity, QString::fromUtf8("Osoba upoważniona:"), 100);
    FPosition = AddText(activity, QStringLiteral("Stanowisko:"), 100);
    FPhone = AddText(activity, QStringLiteral("Telefon:"), 30, 160);

    FSaveButton = AddEntryFooter(true, [this] { return Save(); });

    // Only an alias for filling the controls; FApplicant itself stays unchanged until Save
    // succeeds.
    const TDeMinimisApplicant& a = FApplicant;
    FCommune->setText(a.CommuneId);
    FLegalForm->setText(a.LegalForm);
    FSize->setCurrentIndex(static_cast<int>(a.Size));
    FPkd->setText(a.Pkd);
    FPkd2007->setChecked(a.Pkd2007);
    DmaSetDay(FFounded, a.FoundedDate);
    for (int i = 0; i < 5; ++i)
        FLinks[i]->setChecked(a.HasLink(i));
    FLinkedTaxIds->setText(a.LinkedTaxIds);
    FLinkedAid->SetValue(a.LinkedAidEur.ToDouble());
    for (int i = 0; i < 4; ++i)
        FReorganizations[i]->setChecked(a.HasReorganization(i));
    FReorganizationNotes->setPlainText(a.ReorganizationNotes);
    FFishery->setChecked(a.Fishery);
    FAgriculture->setChecked(a.Agriculture);
    FAidForAgriFishery->setChecked(a.AidForAgriFishery);
    FSeparation->setText(a.Separation);
    FSameCosts->setChecked(a.SameCostsAid);
    FPerson->setText(a.PersonName);
    FPosition->setText(a.Position);
    FPhone->setText(a.Phone);
}

// AApplicant is overwritten only after a successful save, so a caller that gets false still has
// the data it passed in.
bool TfrmDeMinimisApplicant::Execute(TDeMinimisRepository* ARepository, TDeMinimisApplicant& AApplicant, const TCompany& ACompany)
{
    EnsureAppTheme();
    TfrmDeMinimisApplicant form(nullptr, ARepository, AApplicant, ACompany);
    if (form.exec() != mrOk)
        return false;
    AApplicant = form.FApplicant;
    return true;
}

// Valid indices are 0 to 4; for others the result is null, which the caller must check.
QCheckBox* TfrmDeMinimisApplicant::GetLinkCheck(int AIndex) const
{
    return AIndex >= 0 && AIndex < 5 ? FLinks[AIndex] : nullptr;
}

// Overlays the controls on the stored record, so fields that this dialog does not show are passed
// on unchanged.
TDeMinimisApplicant TfrmDeMinimisApplicant::Applicant() const
{
    TDeMinimisApplicant a = FApplicant;
    a.CommuneId = FCommune->text().trimmed();
    a.LegalForm = FLegalForm->text().trimmed();
    const int size = FSize->currentIndex();
    // With no valid row selected the size becomes desMicro.
    a.Size = size >= 0 && size <= 3 ? static_cast<TDeMinimisEnterpriseSize>(size) : desMicro;
    a.Pkd = FPkd->text().trimmed();
    a.Pkd2007 = FPkd2007->isChecked();
    a.FoundedDate = DmaDay(FFounded);
    // The mask is built from zero, otherwise a box that was unticked would keep its old bit. Boxes
    // a and c ticked give 1 | 4 = 5.
    a.Links = 0;
    for (int i = 0; i < 5; ++i)
        if (FLinks[i]->isChecked())
            a.Links |= 1 << i;
    a.LinkedTaxIds = FLinkedTaxIds->text().trimmed();
    a.LinkedAidEur = FLinkedAid->AsCurrency();
    // Also rebuilt from zero: boxes a and d ticked give 1 | 8 = 9.
    a.Reorganization = 0;
    for (int i = 0; i < 4; ++i)
        if (FReorganizations[i]->isChecked())
            a.Reorganization |= 1 << i;
    a.ReorganizationNotes = FReorganizationNotes->toPlainText().trimmed();
    a.Fishery = FFishery->isChecked();
    a.Agriculture = FAgriculture->isChecked();
    a.AidForAgriFishery = FAidForAgriFishery->isChecked();
    a.Separation = FSeparation->text().trimmed();
    a.SameCostsAid = FSameCosts->isChecked();
    a.PersonName = FPerson->text().trimmed();
    a.Position = FPosition->text().trimmed();
    a.Phone = FPhone->text().trimmed();
    return a;
}

// Follows the same steps as the aid dialog's Save: dates first, then the repository, and
// FApplicant is replaced only when nothing was refused.
bool TfrmDeMinimisApplicant::Save()
{
    if (!CheckDateFields())
        return false;
    TDeMinimisApplicant a = Applicant();
    try {
        FRepository->SaveApplicant(a);
    } catch (const EDeMinimisError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FApplicant = a;
    MarkSaved();
    return true;
}
