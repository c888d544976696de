/*
 * Turns the window's controls into letter options, the options into a computed letter, and that
 * letter into a grid, a summary and a printout. Initialize keeps the request, loads the rates and
 * fills the controls; after that a change in a control reaches OptionsChanged, which settles the
 * number and calls Rebuild. FLoading mutes those signals while code writes to the controls.
 * FLetter with FHasLetter holds the last successful build, and Print hands exactly that letter to
 * the register and then to the printer. FSavedId and FSavedNumber remember whether the letter on
 * screen is already registered, so an unchanged letter is stored once. Initialize has to run
 * before the window is of use, since the request supplies the parties, invoices and rates.
 */
#include "finance/settlements/uDebtLetterForm.h"

#include "db/uAppDateText.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "finance/settlements/uInterestRateRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

namespace {

// An empty or invalid editor gives 0, the value the letter options use for no date;
// LetterSetEditDay turns 0 back into an empty editor.
TDateTime LetterEditDay(const TDateEdit* AEdit) { return AEdit->Date().isValid() ? DateTimeFromQDate(AEdit->Date()) : 0; }

void LetterSetEditDay(TDateEdit* AEdit, TDateTime ADay) { AEdit->SetDate(ADay > 0 ? ToQDate(ADay) : QDate()); }

int LetterYear(TDateTime ADay)
{
    // The fraction of a TDateTime is the time of day, so floor leaves the whole day to decode.
    int y, m, d;
    DecodeDate(std::floor(ADay), y, m, d);
    return y;
}

// The settings of the store's connection, opened anew on the worker that uses it.
std::unique_ptr<TDbConnection> LetterConnectionLike(const TDbConnection& ASource)
{
    // The provider goes in at construction and the other settings before Open, which connects with
    // them. The caller owns the result, and the source connection is only read.
    auto c = std::make_unique<TDbConnection>(ASource.ProviderName());
    c->SetServer(ASource.Server());
    c->SetPort(ASource.Port());
    c->SetDatabase(ASource.Database());
    c->SetUserName(ASource.UserName());
    c->SetPassword(ASource.Password());
    c->SetSpecificOptions(ASource.SpecificOptions());
    c->Open();
    return c;
}

} // namespace

// Builds the controls first and connects their signals last. Nothing is computed here: FRequest is
// still empty until Initialize.
TfrmDebtLetter::TfrmDebtLetter(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Wezwanie do zapłaty"))
{
    EnsureAppTheme();
    resize(900, 600);
    FLoading = true;
    TLayoutGroup* doc = AddGroup(Body(), QStringLiteral("Dokument"));
    TLayoutGroup* row1 = AddPanel(doc, TLayoutDirection::Flow);
    // ReadOptions and Initialize go by position: index 0 is the payment demand and 1 the interest
    // note, so the order of these texts must not change alone.
    FKind = AddCombo(row1, QStringLiteral("Rodzaj:"),
                     {DebtLetterKindText(TDebtLetterKind::dlkPaymentDemand), DebtLetterKindText(TDebtLetterKind::dlkInterestNote)}, 190);
    FNumber = AddText(row1, QStringLiteral("Numer:"), 40, 140);
    FPlace = AddText(row1, QStringLiteral("Miejscowość:"), 60, 160);
    FDocumentDate = AddDate(row1, QStringLiteral("Data:"));
    TLayoutGroup* row2 = AddPanel(doc, TLayoutDirection::Flow);
    FInterestDate = AddDate(row2, QStringLiteral("Odsetki do dnia:"));
    FPaymentDays = AddNumber(row2, QStringLiteral("Termin zapłaty (dni):"), 0, 70);
    // Position matters here too: 0 is commercial interest, 1 statutory.
    FInterestKind = AddCombo(row2, QStringLiteral("Odsetki:"),
                             {QStringLiteral("handlowe (transakcje handlowe)"), QStringLiteral("ustawowe za opóźnienie (KC)")}, 230);
    FCompensation = AddCheck(row2, QStringLiteral("Rekompensata 40/70/100 EUR"));
    FPaidFrom = AddDate(doc, QStringLiteral("Nota obejmuje też faktury zapłacone po terminie - wpłaty od dnia:"));
    FRatesInfo = AddLabel(doc, QString(), true);
    FRatesInfo->setWordWrap(true);
    AddButton(doc, QStringLiteral("Pobierz stopy NBP"), TAppIcon::aiDownload, [this] { UpdateRates(); });

    FSurplusInfo = AddLabel(Body(), QString());
    FSurplusInfo->setWordWrap(true);
    SetControlVisible(FSurplusInfo, false);
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    FView = AddGrid(Body(), 260);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    // Rebuild fills the cells by column number, 0 to 6 in the order added here. A column inserted
    // in between shifts the numbers used there.
    AddGridColumn(FView, QStringLiteral("Faktura"), TGridValueType::String, 160);
    AddGridDateColumn(FView, QStringLiteral("Termin zapłaty"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Do zapłaty"), 110);
    AddGridColumn(FView, QStringLiteral("Dni po terminie"), TGridValueType::Integer, 80);
    AddGridAmountColumn(FView, QStringLiteral("Odsetki"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Rekompensata PLN"), 110);
    AddGridDateColumn(FView, QStringLiteral("Zapłacona"), 90);
    SetGridStretchColumn(FView, 0);

    FPrintButton = AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Default printer; Printer() lets a caller put another procedure in its place, and Print goes
    // through whichever is set.
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    // The source passed along decides what happens to the number: a new kind always asks for a new
    // one, a typed number is left as typed, and other changes renumber only a letter already
    // saved.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { OptionsChanged(TChangeSource::csKind); });
    connect(FInterestKind, &QComboBox::currentIndexChanged, this, [this] { OptionsChanged(TChangeSource::csOther); });
    connect(FNumber, &QLineEdit::textChanged, this, [this] { OptionsChanged(TChangeSource::csNumber); });
    connect(FPlace, &QLineEdit::textChanged, this, [this] { OptionsChanged(TChangeSource::csOther); });
    connect(FCompensation, &QCheckBox::toggled, this, [this] { OptionsChanged(TChangeSource::csOther); });
    for (TDateEdit* edit : {FDocumentDate, FInterestDate, FPaidFrom})
        connect(edit, &TDateEdit::DateChanged, this, [this] { OptionsChanged(TChangeSource::csOther); });
    connect(FPaymentDays, &TNumberEdit::ValueChanged, this, [this] { OptionsChanged(TChangeSource::csOther); });
    FLoading = false;
}

QWidget* TfrmDebtLetter::InitialFocus() { return FInterestDate; }

// Modal: returns once the window is closed. The form copies the request, but the Rates and
// Register pointers in it still belong to the caller and must stay valid until then.
void TfrmDebtLetter::Execute(const TDebtLetterRequest& ARequest)
{
    TfrmDebtLetter form(nullptr);
    form.Initialize(ARequest);
    form.exec();
}

// Drops a leading postal code: "12-345 Miasto" gives "Miasto". A line without a code followed by a
// name, such as "Miasto" or "12-345" alone, comes back whole, only trimmed.
QString TfrmDebtLetter::PlaceFromAddress(const QString& AAddressLine2)
{
    const QString line = AAddressLine2.trimmed();
    static const QRegularExpression postal(QStringLiteral("^\\d{2}-\\d{3}\\s+(.+)$"));
    const QRegularExpressionMatch m = postal.match(line);
    return m.hasMatch() ? m.captured(1).trimmed() : line;
}

// Lists the debtor's positive surpluses, each with its currency and, if present, its description
// in brackets. An empty result means nothing to warn about, and Rebuild tests for exactly that.
// One surplus takes the singular sentence; two, say 100 PLN and 20 EUR, are joined by a comma in
// the plural one.
QString TfrmDebtLetter::SurplusWarning(const TSettlementSurpluses& ASurpluses, TDebtLetterKind AKind)
{
    QStringList parts;
    for (const TSettlementSurplus& s : ASurpluses) {
        // Zero and negative amounts are no overpayment and must not raise the warning.
        if (s.Amount <= Currency())
            continue;
        QString part = Format(QStringLiteral("%s %s"), PrintAmount(s.Amount), s.Currency());
        const QString description = s.Description.trimmed();
        if (!description.isEmpty())
            part += QStringLiteral(" (") + description + QLatin1Char(')');
        parts << part;
    }
    const QString what = AKind == TDebtLetterKind::dlkInterestNote ? QStringLiteral("noty odsetkowej") : QStringLiteral("wezwania");
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return Format(QStringLiteral("Kontrahent ma nierozliczoną nadpłatę %s - rozważ jej zaliczenie przed wysłaniem %s."), parts.first(), what);
    return Format(QStringLiteral("Kontrahent ma nierozliczone nadpłaty: %s - rozważ ich zaliczenie przed wysłaniem %s."),
                  parts.join(QStringLiteral(", ")), what);
}

// The request is stored first because RefreshRates and ProposeNumber read FRequest. The rates
// follow, then the controls, and a single Rebuild at the end computes the letter from all of them.
void TfrmDebtLetter::Initialize(const TDebtLetterRequest& ARequest)
{
    FRequest = ARequest;
    FSavedId = 0;
    FSavedNumber.clear();
    // Without a document date the letter starts from today; a given date loses its time of day.
    const TDateTime start = ARequest.DocumentDate > 0 ? std::floor(ARequest.DocumentDate) : Date();
    TDebtLetterOptions o = DefaultDebtLetterOptions(ARequest.Kind, start);
    // A debtor without a tax number starts with statutory interest and no compensation. These are
    // starting values only: the user can change both in the window.
    if (ARequest.Debtor.TaxId.trimmed().isEmpty()) {
        o.InterestKind = TInterestKind::ikStatutory;
        o.WithCompensation = false;
    }
    SetTitle(DebtLetterKindText(ARequest.Kind),
             QStringLiteral("Dłużnik: ") + ARequest.Debtor.Name
                 + (ARequest.Debtor.TaxId.isEmpty() ? QString() : QStringLiteral(" (NIP ") + ARequest.Debtor.TaxId + QLatin1Char(')')));
    RefreshRates();
    // Each setter below would otherwise fire OptionsChanged and rebuild from half-filled controls.
    FLoading = true;
    try {
        FKind->setCurrentIndex(ARequest.Kind == TDebtLetterKind::dlkInterestNote ? 1 : 0);
        FNumber->setText(ProposeNumber(ARequest.Kind, start));
        FPlace->setText(ARequest.Place);
        LetterSetEditDay(FDocumentDate, o.DocumentDate);
        LetterSetEditDay(FInterestDate, o.InterestDate);
        // The window starts at 7 days; PaymentDays of the default options is not used here.
        FPaymentDays->SetValue(7);
        FInterestKind->setCurrentIndex(o.InterestKind == TInterestKind::ikStatutory ? 1 : 0);
        FCompensation->setChecked(o.WithCompensation);
        // With a register the field starts empty; without one it starts on 1 January of the
        // letter's year, so a letter dated in June 2024 gets 1 January 2024.
        LetterSetEditDay(FPaidFrom, ARequest.Register ? 0 : EncodeDate(LetterYear(start), 1, 1));
    } catch (...) {
        // If the flag stayed set, OptionsChanged would ignore every later change in the window.
        FLoading = false;
        throw;
    }
    FLoading = false;
    Rebuild();
}

// Reads the controls without checking them; BuildDebtLetter does the refusing, and Rebuild shows
// its message.
TDebtLetterOptions TfrmDebtLetter::ReadOptions() const
{
    TDebtLetterOptions o;
    o.Kind = FKind->currentIndex() == 1 ? TDebtLetterKind::dlkInterestNote : TDebtLetterKind::dlkPaymentDemand;
    o.Number = FNumber->text().trimmed();
    o.Place = FPlace->text().trimmed();
    o.DocumentDate = LetterEditDay(FDocumentDate);
    o.InterestDate = LetterEditDay(FInterestDate);
    // The editor holds a double, and lround takes the nearest whole day: 6.6 becomes 7.
    o.PaymentDays = static_cast<int>(std::lround(FPaymentDays->AsDouble()));
    o.InterestKind = FInterestKind->currentIndex() == 1 ? TInterestKind::ikStatutory : TInterestKind::ikCommercial;
    o.WithCompensation = FCompensation->isChecked();
    // The field is hidden for a payment demand, so a date left in it from an interest note must
    // not count.
    o.PaidFrom = o.Kind == TDebtLetterKind::dlkInterestNote ? LetterEditDay(FPaidFrom) : 0;
    return o;
}

// The register's next free number for the kind and the year of ADay, or the default options'
// number when there is no register. A failing register gives an empty text and puts the reason in
// the status line.
QString TfrmDebtLetter::ProposeNumber(TDebtLetterKind AKind, TDateTime ADay)
{
    const TDateTime day = ADay > 0 ? ADay : Date();
    if (FRequest.Register) {
        try {
            return FRequest.Register->NextNumber(AKind, LetterYear(day));
        } catch (const std::exception& e) {
            SetStatus(DebtErrorText(e), true);
            return {};
        }
    }
    return DefaultDebtLetterOptions(AKind, day).Number;
}

// Takes the rates from the store and falls back to the built-in table when there is no store, when
// reading fails or when it holds none. FRates is cleared first, so a failed read cannot leave the
// previous list behind.
void TfrmDebtLetter::RefreshRates()
{
    FRates.clear();
    if (FRequest.Rates) {
        try {
            FRates = FRequest.Rates->GetRates();
        } catch (const std::exception& e) {
            SetStatus(DebtErrorText(e), true);
        }
    }
    if (FRates.isEmpty())
        FRates = BuiltInReferenceRates();
    // last() needs a non-empty list, which is why the fallback comes first. The label presents
    // this entry as the latest change, so the list has to be in date order.
    const TReferenceRate& last = FRates.last();
    FRatesInfo->setText(Format(QStringLiteral("Stopa referencyjna NBP: %s%% od %s (ostatnia zmiana w programie). Odsetki handlowe: stopa z 1 "
                                              "stycznia / 1 lipca + 10 pkt proc., ustawowe: stopa z dnia + 5,5 pkt proc."),
                               PrintAmount(last.Rate), DateToText(last.EffectiveFrom)));
}

void TfrmDebtLetter::ShowSurplusWarning(const QString& AWarning)
{
    FSurplusInfo->setText(AWarning);
    FSurplusInfo->setToolTip(AWarning);
    QPalette p = FSurplusInfo->palette();
    p.setColor(QPalette::WindowText, WarningTextColor());
    FSurplusInfo->setPalette(p);
    SetControlVisible(FSurplusInfo, !AWarning.isEmpty());
}

// The warning label has its own text colour in its palette, so it must be set again for the new
// theme.
void TfrmDebtLetter::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FSurplusInfo) {
        QPalette p = FSurplusInfo->palette();
        p.setColor(QPalette::WindowText, WarningTextColor());
        FSurplusInfo->setPalette(p);
    }
}

// Computes the letter from the current controls and shows it; false means it was refused and the
// status line says why. It leaves FSavedId alone: whether the letter counts as new is for
// OptionsChanged to decide.
bool TfrmDebtLetter::Rebuild()
{
    // Cleared before anything can fail, so that Print never finds the letter of earlier options
    // after a refusal.
    FHasLetter = false;
    FLetter = TDebtLetter();
    const TDebtLetterOptions o = ReadOptions();
    SetTitle(DebtLetterKindText(o.Kind), SubtitleText());
    SetControlVisible(FPaidFrom, o.Kind == TDebtLetterKind::dlkInterestNote);
    const QString warning = SurplusWarning(FRequest.Surpluses, o.Kind);
    ShowSurplusWarning(warning);
    try {
        FLetter = BuildDebtLetter(o, FRequest.Creditor, FRequest.CreditorAccount, FRequest.Debtor, FRequest.Invoices, FRates, FRequest.EurRate);
        FHasLetter = true;
    } catch (const std::exception& e) {
        SetStatus(DebtErrorText(e), true);
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, FHasLetter ? static_cast<int>(FLetter.Items.size()) : 0);
    if (FHasLetter)
        for (int r = 0; r < FLetter.Items.size(); ++r) {
            const TDebtLetterItem& i = FLetter.Items.at(r);
            SetGridValue(FView, r, 0, i.Number);
            SetGridDate(FView, r, 1, i.DueDate);
            SetGridValue(FView, r, 2, QVariant::fromValue(i.Outstanding));
            SetGridValue(FView, r, 3, i.Interest.Days);
            SetGridValue(FView, r, 4, QVariant::fromValue(i.Interest.Interest));
            // No compensation leaves the cell blank instead of showing a zero amount.
            SetGridValue(FView, r, 5, i.CompensationEur < 1 ? QVariant() : QVariant::fromValue(i.Compensation));
            SetGridDate(FView, r, 6, i.PaidDate);
        }
    FView->EndUpdate();
    // Reached only after the grid was set to zero rows, so a refusal empties grid and summary
    // together while the error stays in the status line.
    if (!FHasLetter) {
        FSummary->clear();
        return false;
    }
    const QString summary = FLetter.Summary();
    FSummary->setText(summary + Format(QStringLiteral(" Do zapłaty: %s %s do %s."), PrintAmount(FLetter.TotalDue()), FLetter.CurrencyCode,
                                       DateToText(FLetter.Options.PaymentDeadline())));
    // The status is also marked when the letter carries warnings of its own. A surplus warning
    // goes in front of the summary and always marks it.
    if (warning.isEmpty())
        SetStatus(summary, !FLetter.Warnings.isEmpty());
    else
        SetStatus(warning + QLatin1Char(' ') + summary, true);
    return true;
}

// Any change makes the letter a new document for the register. If WZ/3/2024 was just saved and the
// user alters the payment days, the number still equals the saved one, so the next is proposed,
// WZ/4/2024 if 3 was the highest. A number the user has already retyped is kept.
void TfrmDebtLetter::OptionsChanged(TChangeSource ASource)
{
    if (FLoading)
        return;
    const TDebtLetterOptions o = ReadOptions();
    QString next;
    if (ASource == TChangeSource::csKind)
        next = ProposeNumber(o.Kind, o.DocumentDate);
    else if (FSavedId > 0 && ASource != TChangeSource::csNumber
             && FNumber->text().trimmed().compare(FSavedNumber, Qt::CaseInsensitive) == 0)
        next = ProposeNumber(o.Kind, o.DocumentDate);
    // The next Print will store the changed letter as a new entry.
    FSavedId = 0;
    // A new kind writes even an empty proposal, because the old number belongs to the other kind.
    // In the other cases an empty proposal leaves the number alone. FLoading keeps setText from
    // calling this method again.
    if (!next.isEmpty() || ASource == TChangeSource::csKind) {
        FLoading = true;
        FNumber->setText(next);
        FLoading = false;
    }
    Rebuild();
}

bool TfrmDebtLetter::Print()
{
    // With no letter at hand the build is tried once more, which also puts the reason for the
    // refusal back in the status line.
    if (!FHasLetter && !Rebuild())
        return false;
    try {
        // Saving comes before printing, so a refused save prints nothing. FSavedId is set at once:
        // if the printer then fails, or the user prints again, the same letter is not stored
        // twice.
        if (FRequest.Register && FSavedId == 0) {
            FSavedId = FRequest.Register->Save(FLetter, FRequest.CurrentUser);
            FSavedNumber = FLetter.Options.Number.trimmed();
        }
        FPrinter(DebtLetterToPrintDocument(FLetter));
    } catch (const std::exception& e) {
        SetStatus(DebtErrorText(e), true);
        return false;
    }
    // Without a register the id stays 0 and the window makes no claim of having saved.
    if (FSavedId >= 1) {
        SetStatus(Format(QStringLiteral("%s zapisano w rejestrze wezwań i not."), FLetter.Title()));
        MarkSaved();
    }
    return true;
}

// Downloads the rates on a worker, then reloads them here and recomputes the letter. False means
// no store or a failed download; the old rates and letter then stay as they are.
bool TfrmDebtLetter::UpdateRates()
{
    TInterestRateRepository* store = FRequest.Rates;
    if (!store) {
        SetStatus(QStringLiteral("Stopy NBP można pobrać tylko przy połączeniu z bazą danych."), true);
        return false;
    }
    TDebtWorkerConnectionFunc open = FRequest.WorkerConnection;
    if (!open) {
        TDbConnection* source = store->Connection();
        // The lambda keeps only a pointer to the store's connection and reads its settings when
        // the worker calls it, so that connection must exist until Run is over.
        open = [source] { return LetterConnectionLike(*source); };
    }
    // Both are copied before the work starts, so the worker does not reach into the window's own
    // store for them.
    const TInterestRateFetchFunc fetch = store->Fetch();
    const QString base = store->BaseUrl();
    int count = 0;
    try {
        TAppBackgroundWork::Run(
            QStringLiteral("Stopy referencyjne NBP"),
            [&](const TAppWorkProgress&) {
                // Declared before the repository that uses it, so it is destroyed after it.
                std::unique_ptr<TDbConnection> connection = open();
                TInterestRateRepository worker(connection.get());
                if (fetch)
                    worker.Fetch() = fetch;
                worker.BaseUrl() = base;
                // count is captured by reference and read below, which relies on Run returning
                // only after the work has ended.
                count = worker.UpdateFromNbp();
            },
            QStringLiteral("Pobieranie stóp procentowych z NBP…"), QString(), true);
    } catch (const std::exception& e) {
        SetStatus(DebtErrorText(e), true);
        return false;
    }
    // The order matters: Rebuild computes with the freshly read FRates and writes its own status,
    // so the download message has to come last to remain visible.
    RefreshRates();
    Rebuild();
    SetStatus(Format(QStringLiteral("Pobrano stopy referencyjne z NBP - nowe lub zmienione: %d."), count));
    return true;
}
