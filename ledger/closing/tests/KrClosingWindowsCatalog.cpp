// The year-closing and accrual windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/closing/uKrAccrualForm.h"
#include "ledger/closing/uKrAccrualsForm.h"
#include "ledger/closing/uKrClosingSettingsForm.h"
#include "ledger/closing/uKrYearClosingForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// One company with its year 2025, a closing and accrual chart, one accrual and the books' clock on 10 February 2026.
struct TKrClosingWindowsBook {
    TSignedInAdmin SignedIn; // first, so the book's own writes pass the rights checks
    // Members are initialised in the order they are declared, so this flag registers both modules
    // before the database below is created. It must stay above Db.
    bool Registered = RegisterKrClosingModule() && RegisterKrAccrualModule();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    // The repositories hold pointers to the members declared above them. Moving one up would hand
    // it the address of an object not yet built, and on destruction the reverse order keeps the
    // pointers valid to the end.
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    TKrYearClosingRepository Closing{&Journals};
    TKrAccrualRepository Accruals{&Journals};
    TCompany Company;
    TKrYear Year;
    TKrClosingAccess Access;
    TKrAccrualAccess AccrualAccess;
    TKrAccrual Accrual;

    TKrClosingWindowsBook()
    {
        Closing.CreateSchema();
        Accruals.CreateSchema();
        // A fixed clock keeps whatever the windows derive from today the same on each run. The day
        // lies after the end of 2025, so the year can be shown as one to be closed.
        Repo.SetClock([] { return EncodeDateTime(2026, 2, 10, 9, 30, 0, 0); });
        // The long name with Polish letters and quotation marks gives the fit checks wide text to
        // measure.
        Companies.FindById(Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o.")), Company);
        InitKrYear(Year, Company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Repo.CreateYear(Year, QStringLiteral("test"));
        Journals.EnsureDefaultJournals(Company.Id, QStringLiteral("test"));
        // One list serves both charts, so any window of either module can use the same book.
        // Account 409 is the counter account of the accrual saved below.
        for (const char* number : {"130", "220", "249", "401", "409", "490", "640", "641", "700", "802", "820", "840", "845", "860", "870"}) {
            TKrAccount a;
            InitKrAccount(a, 0, Year.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            Repo.SaveAccount(a, QStringLiteral("test"));
        }
        // Rights are filled in by hand because the windows receive them as arguments.
        Access.UserName = QStringLiteral("admin");
        Access.IsAdmin = true;
        Access.Closing = TUserPermissions{upView, upEdit};
        AccrualAccess.UserName = QStringLiteral("admin");
        AccrualAccess.Journal = TUserPermissions{upView, upAdd, upEdit, upDelete};
        // 1200 over the twelve months of 2025 comes to 100.00 a month. The record is kept as a
        // member because two of the windows below are opened on it.
        InitKrAccrual(Accrual, Company.Id, kmkPrepaidCost);
        Accrual.Name = QStringLiteral("Ubezpieczenie OC i AC floty samochodów osobowych");
        Accrual.CounterAccount = QStringLiteral("409");
        Accrual.Amount = Currency::FromInt(1200);
        Accrual.DateFrom = EncodeDate(2025, 1, 1);
        Accrual.DateTo = EncodeDate(2025, 12, 31);
        Accruals.Save(Accrual, QStringLiteral("admin"));
    }
    // A destructor's body runs before the members are destroyed, so the modules are unregistered
    // while the database and repositories still exist. The journal module goes last, since the
    // other two work on top of it.
    ~TKrClosingWindowsBook()
    {
        UnregisterKrAccrualModule();
        UnregisterKrClosingModule();
        UnregisterKrJournalModule();
    }
};

} // namespace

// The window keeps a pointer into the book, so the book is passed along with it as a shared
// pointer. Without that it would be destroyed when the lambda returns and the window would point
// at freed memory. The samples below that create a book do the same.
ARDENO_APP_WINDOW(KrYearClosingForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrYearClosing>(nullptr, &book->Closing, book->Company, book->Access, 0), book);
});
// This window needs no book: the step state and the company caption are all it is given.
ARDENO_APP_WINDOW(KrClosingNoteForm, [] {
    TKrClosingStepState state;
    state.Step = kcsInventory;
    state.Info = QStringLiteral("Potwierdź wykonanie inwentaryzacji składników majątku na dzień bilansowy.");
    return AppWindowSample(std::make_unique<TfrmKrClosingNote>(nullptr, state, QStringLiteral("Alfa (NIP 526-025-02-74)")));
});
ARDENO_APP_WINDOW(KrIncomeTaxForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrIncomeTax>(nullptr, &book->Closing, book->Year, Currency::FromInt(40),
                                                             Currency::FromInt(57), QStringLiteral("Alfa (NIP 526-025-02-74)")),
                           book);
});
// No repository is passed here, but Year is a member of the book, which therefore stays alive with
// the window.
ARDENO_APP_WINDOW(KrYearReopenForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrYearReopen>(nullptr, book->Year, QStringLiteral("Alfa (NIP 526-025-02-74)")), book);
});
ARDENO_APP_WINDOW(KrClosingSettingsForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrClosingSettings>(nullptr, &book->Closing, book->Company, book->Access), book);
});
ARDENO_APP_WINDOW(KrResultDistributionForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(
        std::make_unique<TfrmKrResultDistribution>(nullptr, &book->Closing, book->Company, book->Year.Id, QStringLiteral("admin")), book);
});
ARDENO_APP_WINDOW(KrAccrualsForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrAccruals>(nullptr, &book->Accruals, book->Company, book->AccrualAccess, 0), book);
});
// Opened on the saved accrual, so the checks measure fields with content and not an empty form.
ARDENO_APP_WINDOW(KrAccrualForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrAccrual>(nullptr, &book->Accruals, book->Company, book->AccrualAccess, book->Accrual),
                           book);
});
// Index 2 is the third schedule line. value() returns a default line when the list is shorter,
// where at() would fail.
ARDENO_APP_WINDOW(KrAccrualLineForm, [] {
    auto book = std::make_shared<TKrClosingWindowsBook>();
    return AppWindowSample(std::make_unique<TfrmKrAccrualLine>(nullptr, book->Accrual.Lines.value(2), book->Accrual), book);
});
