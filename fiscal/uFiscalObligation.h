/*
 * Turns a company's settings and its sales into a dated verdict on the cash register duty, and
 * that verdict into texts. Buyer and payment are classified first, MakeFiscalObligationSale stores
 * both results in a sale, and BuildFiscalObligationSummary takes the list of sales with the
 * settings. The summary holds one TFiscalYearTurnover for the year and one for the year before,
 * each with its month records. The text functions at the end take that finished summary.
 * Everything is held by value, so changed settings or sales do not reach an existing summary; it
 * has to be built again.
 */
#pragma once
// Whether a company must record its sales to private persons on a cash register in a year: the turnover
// limit, the part I share, the § 4 activities and the bank exemptions. Pure rules, no database and no state.

#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <set>

// Values run from 0 (fa1a) to 36 (fa2o). There is no fa1v, so letter and position part ways after
// fa1u: fa1w is 21 and fa2a is 22. TFiscalActivities iterates in this order, so moving an
// enumerator also changes the order of every walk through such a set.
enum class TFiscalActivity {
    fa1a, fa1b, fa1c, fa1d, fa1e, fa1f, fa1g, fa1h, fa1i, fa1j, fa1k, fa1l, fa1m, fa1n, fa1o, fa1p, fa1q, fa1r,
    fa1s, fa1t, fa1u, fa1w,
    fa2a, fa2b, fa2c, fa2d, fa2e, fa2f, fa2g, fa2h, fa2i, fa2j, fa2k, fa2l, fa2m, fa2n, fa2o
};
// Kept by hand: 22 enumerators of the first group plus 15 of the second. Change it together with
// the enum.
constexpr int FiscalActivityCount = 37;
using TFiscalActivities = std::set<TFiscalActivity>;

using TFiscalPartOneItem = int; // 1 .. 38
// Items count from 1, unlike the activities, which count from 0: a loop has to run from 1 up to
// and including 38. The item type is a plain int, so the compiler stops no number outside that
// range.
constexpr int FiscalPartOneCount = 38;
using TFiscalPartOneItems = std::set<TFiscalPartOneItem>;

enum class TFiscalShareBasis { fsbNone, fsbPreviousYear, fsbStart };
enum class TFiscalBuyerKind { fbkPrivate, fbkFarmer, fbkBusiness };
enum class TFiscalPaymentKind { fpkNone, fpkCash, fpkBank, fpkBankDue, fpkMixed, fpkRegister };
enum class TFiscalSaleSource { fssInvoice, fssFiscalReport, fssOther };
enum class TFiscalObligationState { fosExempt, fosWarning, fosExceeded, fosActivity, fosRegister };
// Previous year and share have no state of their own in TFiscalObligationState, so a caller that
// must tell these causes apart has to read the reason as well as the state.
enum class TFiscalObligationReason { forNone, forActivity, forPreviousYear, forLimit, forShare };

struct TFiscalFarmer {
    QString Nip;
    QString Name;
};
using TFiscalFarmers = QList<TFiscalFarmer>;

// Kind is free text, not an enum, so a misspelt kind still compiles.
struct TFiscalNote {
    QString Kind;
    QString Text;
};
using TFiscalNotes = QList<TFiscalNote>;

// Activities and PartOne are sets, so adding the same entry twice changes nothing. Farmers is a
// list and would hold a second entry with the same Nip.
struct TFiscalObligationSettings {
    int CompanyId = 0;
    bool Saved = false;
    bool HasRegister = false;
    TDateTime RegisterFrom = 0;
    TDateTime SalesStart = 0;
    bool BankServices = false;
    bool BankMailOrder = false;
    bool CardAsBank = false;
    bool MobileAsBank = false;
    bool RemoteServices = false;
    TFiscalActivities Activities;
    TFiscalFarmers Farmers;
    TFiscalPartOneItems PartOne;
    bool UncodedAsPartOne = false;
    bool PredictedPartOne = false;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    bool IsBankForm(TPaymentForm AForm) const;
    // Remote services of § 4 lit. f-h paid through a bank keep their exemption only when no other
    // activity is selected.
    bool RemoteExempt() const;
};

struct TFiscalObligationSale {
    TFiscalSaleSource Source = TFiscalSaleSource::fssInvoice;
    QString SourceName;
    int Id = 0;
    TDateTime Date = 0;
    QString Number;
    QString Buyer;
    // Decided before the sale is made and then stored, like Payment. A sale whose kind is never
    // set counts as one to a private person.
    TFiscalBuyerKind BuyerKind = TFiscalBuyerKind::fbkPrivate;
    Currency Net;
    Currency Excluded;
    QString Reason;
    TFiscalPaymentKind Payment = TFiscalPaymentKind::fpkNone;
    Currency PartOne;
    // Held apart from PartOne, so the uncoded amount stays visible whatever UncodedAsPartOne says.
    Currency Uncoded;

    // This and the next four methods take the settings on each call, and the sale keeps no copy of
    // them. Pass the settings the sale was classified with, otherwise the stored BuyerKind and
    // Payment may rest on other choices than the answer.
    bool IsBankExempt(const TFiscalObligationSettings& ASettings) const;
    Currency PartOneValue(const TFiscalObligationSettings& ASettings) const;
    Currency RegisterValue(const TFiscalObligationSettings& ASettings) const;
    bool NeedsRegister(const TFiscalObligationSettings& ASettings) const;
    bool TriggersActivity(const TFiscalObligationSettings& ASettings) const;
    QString SourceText() const;
};
using TFiscalObligationSales = QList<TFiscalObligationSale>;

struct TFiscalObligationMonth {
    int Month = 0;
    Currency Invoices;
    Currency Register;
    Currency Other;
    Currency Excluded;
    Currency BankExempt;
    Currency ToRegister;
    Currency Cumulative;
    int Documents = 0;
    Currency PartOne;

    // Adds the three sources only; Excluded and BankExempt play no part. Invoices of 5 000,
    // Register of 2 000 and Other of 500 give 7 500.
    Currency Counted() const { return Invoices + Register + Other; }
};
// Indexed 1 to 12; element 0 is unused.
using TFiscalObligationMonths = std::array<TFiscalObligationMonth, 13>;

struct TFiscalYearTurnover {
    int Year = 0;
    bool Active = false;
    // The statutory yearly limit the year was computed with; Limit is its part for the months of sales.
    Currency YearlyLimit;
    // Remaining() measures against this amount, not against YearlyLimit.
    Currency Limit;
    TDateTime StartDate = 0;
    TFiscalObligationMonths Months{};
    Currency Total;
    Currency Excluded;
    Currency BankExempt;
    Currency ToRegister;
    Currency PartOne;
    TDateTime ExceededOn = 0;
    TDateTime LossDate = 0;
    TDateTime ActivityTrigger = 0;

    double UsedPercent() const;
    // Turns negative once the limit is passed: a Limit of 20 000 and a Total of 21 500 give -1
    // 500. A result of 0 means the limit is used up exactly, not exceeded.
    Currency Remaining() const { return Limit - Total; }
    bool ShareExempt() const;
};

struct TFiscalObligationSummary {
    int Year = 0;
    // The day is stored with the result, so a summary kept overnight still speaks for the day it
    // was built on.
    TDateTime Today = 0;
    // An own copy, so later edits to the caller's settings leave the summary consistent with the
    // figures in it.
    TFiscalObligationSettings Settings;
    TDateTime StartDate = 0;
    TFiscalYearTurnover Current;
    TFiscalYearTurnover Previous;
    TFiscalObligationSales Sales;
    TDateTime RegisterFrom = 0;
    // Belongs with Reason: SetFiscalObligationFrom receives the day and its reason together, and
    // writing one field alone would separate them.
    TDateTime ObligationFrom = 0;
    TFiscalObligationReason Reason = TFiscalObligationReason::forNone;
    TFiscalObligationState State = TFiscalObligationState::fosExempt;
    TFiscalNotes Warnings;
    TDateTime LimitLoss = 0;
    TFiscalShareBasis ShareBasis = TFiscalShareBasis::fsbNone;
    TDateTime ShareFrom = 0;
    TDateTime ShareTo = 0;
    Currency ShareTotal;
    Currency SharePartOne;
    TDateTime ShareLoss = 0;
    bool ShareRisk = false;
    bool ShareDecides = false;

    // Only fsbStart gives 4. Both fsbPreviousYear and fsbNone give 3, so check ShareBasis first
    // when there may be no share period at all.
    int SharePoint() const { return ShareBasis == TFiscalShareBasis::fsbStart ? 4 : 3; }
    TDateTime LimitExceededOn() const;
    bool ObligationApplies() const;
    // The earliest candidate wins; a tie keeps the one set first. A day 0 is no candidate.
    void SetFiscalObligationFrom(TDateTime ADay, TFiscalObligationReason AReason);
};

// Code lists
QString FiscalActivityCode(TFiscalActivity AActivity);
// The activity comes back through the reference and success through the result, so test the result
// before using AActivity.
bool TryFiscalActivityOfCode(const QString& ACode, TFiscalActivity& AActivity);
QString FiscalActivityName(TFiscalActivity AActivity);
QString FiscalActivityReference(TFiscalActivity AActivity);
QString FiscalActivityText(TFiscalActivity AActivity);
bool IsFiscalPartOneCnItem(TFiscalPartOneItem AItem);
bool IsFiscalPartOneAnySymbol(TFiscalPartOneItem AItem);
QString FiscalPartOneSymbol(TFiscalPartOneItem AItem);
QString FiscalPartOneName(TFiscalPartOneItem AItem);
QString FiscalPartOneSymbolText(TFiscalPartOneItem AItem);
QString FiscalPartOneText(TFiscalPartOneItem AItem);
QString FiscalPartOneList(const TFiscalPartOneItems& AItems);
QStringList FiscalPartOneSymbolPrefixes(TFiscalPartOneItem AItem);
// Both codes are plain strings, PKWiU first and CN second; swapping them compiles without a
// warning.
bool IsFiscalPartOneLine(const TFiscalPartOneItems& AItems, const QString& APkwiu, const QString& ACn);
QString FiscalDigits(const QString& AText);

// Parties and payments
QString NormalizeFiscalNip(const QString& ANip);
TFiscalFarmer MakeFiscalFarmer(const QString& ANip, const QString& AName);
int IndexOfFiscalFarmer(const TFiscalFarmers& AFarmers, const QString& ANip);
// The result depends on the farmers list given here and ends up stored in the sale. After a change
// to that list, sales have to be classified again.
TFiscalBuyerKind FiscalBuyerKindOf(int AIdKind, const QString& ATaxId, bool AJstOrGroup, const TFiscalFarmers& AFarmers);
// Takes the settings, so the stored payment kind can go stale when they change; a new summary over
// old sales would not correct it.
TFiscalPaymentKind FiscalPaymentKindOf(bool ABank, bool AOther, TPaymentForm APlanned,
                                       const TFiscalObligationSettings& ASettings);
bool IsFiscalPaidByBank(TFiscalPaymentKind APayment);
TFiscalObligationSale MakeFiscalObligationSale(TFiscalSaleSource ASource, int AId, TDateTime ADate,
                                               const QString& ANumber, const QString& ABuyer,
                                               TFiscalBuyerKind ABuyerKind, Currency ANet,
                                               TFiscalPaymentKind APayment);

// Years. AYearlyLimit is the statutory limit of the year (the indicator VAT_KASA_ZWOLNIENIE in force on
// 1 January), given by the caller.
inline const QString FiscalYearlyLimitIndicator = QStringLiteral("VAT_KASA_ZWOLNIENIE");
Currency FiscalYearLimit(int AYear, TDateTime AStart, Currency AYearlyLimit);
// Returns a new list and leaves the caller's list as it was.
TFiscalObligationSales FiscalSalesOfYear(const TFiscalObligationSales& ASales, int AYear);
// The amounts are summed once, under the settings passed here, and the turnover keeps no reference
// to either the settings or the sales.
TFiscalYearTurnover BuildFiscalYearTurnover(int AYear, TDateTime AStart, const TFiscalObligationSales& ASales,
                                            const TFiscalObligationSettings& ASettings, Currency AYearlyLimit);
Currency FiscalHalfTotal(const TFiscalYearTurnover& ATurnover, int AHalf);
Currency FiscalHalfPartOne(const TFiscalYearTurnover& ATurnover, int AHalf);
// Part one comes first here and the total second, while SumFiscalShare returns the total first.
// All are Currency, so a swapped pair compiles and turns the ratio upside down.
bool IsFiscalShareAbove80(Currency APartOne, Currency ATotal);
void SumFiscalShare(const TFiscalObligationSales& ASales, TDateTime AFrom, TDateTime ATo,
                    const TFiscalObligationSettings& ASettings, Currency& ATotal, Currency& APartOne);

// Dates
TDateTime FiscalStateDay(int AYear, TDateTime AToday);
TDateTime FiscalLimitLossDate(TDateTime AExceeded);
TDateTime FiscalPeriodLossDate(TDateTime AEnd);
TDateTime FiscalFirstSixMonthsEnd(TDateTime AStart);

// Each year has its own statutory limit: AYearlyLimit belongs to AYear and APreviousYearlyLimit to
// the year before. The two limits, like ACompanyStart and ADeviceFrom, share a type, so the
// compiler does not notice a swap.
TFiscalObligationSummary BuildFiscalObligationSummary(int AYear, TDateTime AToday,
                                                      const TFiscalObligationSettings& ASettings,
                                                      TDateTime ACompanyStart, TDateTime ADeviceFrom,
                                                      const TFiscalObligationSales& ASales,
                                                      const TFiscalNotes& AWarnings, Currency AYearlyLimit,
                                                      Currency APreviousYearlyLimit);

// Settings
TFiscalObligationSettings DefaultFiscalObligationSettings(int ACompanyId);
// Answers with a text and takes the settings as const, so it can report a problem but never
// corrects one.
QString ValidateFiscalObligationSettings(const TFiscalObligationSettings& ASettings);

// Record arrays
void AddFiscalNote(TFiscalNotes& ANotes, const QString& AKind, const QString& AText);
// Changes the caller's list in place, as do the other two Add functions.
void AddFiscalFarmer(TFiscalFarmers& AFarmers, const TFiscalFarmer& AFarmer);
void AddFiscalObligationSale(TFiscalObligationSales& ASales, const TFiscalObligationSale& ASale);
int FiscalNoteCount(const TFiscalNotes& ANotes);
int FiscalFarmerCount(const TFiscalFarmers& AFarmers);
int FiscalObligationSaleCount(const TFiscalObligationSales& ASales);

// Texts
QString FiscalBuyerKindText(TFiscalBuyerKind AKind);
QString FiscalPaymentKindText(TFiscalPaymentKind AKind);
QString FiscalSaleSourceText(TFiscalSaleSource ASource);

// The two citations the texts repeat: the act and the regulation.
inline const char* const FiscalActCitation = "art. 111 ust. 1 ustawy o VAT";
inline const char* const FiscalRegulationCitation = "rozporządzenie MF z 17.12.2024 (Dz.U. 2024 poz. 1902)";

QString FiscalMoneyText(Currency AValue);
// A statutory limit as the texts quote it: whole złoty without the grosze ("20 000 zł").
QString FiscalLimitAmountText(Currency AValue);
QString FiscalPercentText(double AValue);
QString FiscalDateText(TDateTime ADate);
QString FiscalShareRatioText(Currency APartOne, Currency ATotal);

// Explanations of a summary; they only format what the summary already decided.
QString FiscalLimitUseText(const TFiscalObligationSummary& S);
QString FiscalShareText(const TFiscalObligationSummary& S);
QString FiscalObligationStateText(const TFiscalObligationSummary& S);
QString FiscalLimitText(const TFiscalObligationSummary& S);
QString FiscalPreviousYearText(const TFiscalObligationSummary& S);
QString FiscalPartOneNoteText(const TFiscalObligationSummary& S);
TFiscalNotes FiscalObligationNotes(const TFiscalObligationSummary& S);
QString FiscalObligationNoticeText(const TFiscalObligationSummary& S);
// Accepts the result of FiscalObligationNotes as well as a summary's Warnings, as both are
// TFiscalNotes.
QString FiscalNotesText(const TFiscalNotes& ANotes);
