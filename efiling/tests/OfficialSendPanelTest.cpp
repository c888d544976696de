/*
 * Tests the send panel against fake gateways and, in one case, the waiting send against loopback
 * servers. TPanelWorld joins a form, a recording gateway and a panel; a test sets the gateway's
 * answer and the callbacks, calls the panel, then compares the return value, the status line, the
 * stored references and the reloaded ids. Those records pile up within one world, so the table
 * tests build a fresh one per case, while the receipt test runs its steps in a fixed order on one
 * world. The cancel test needs a real exchange to interrupt, so it goes through THttpClient and a
 * presser that ends the wait.
 */
#include "efiling/uOfficialSendPanel.h"

#include "ledger/core/uKr.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// A gateway that uploads (one quick exchange) and then waits for the upload's confirmation on a server
// that never answers; "Przerwij" ends the wait. Whether the upload had gone through decides the answer.
class TWaitingGateway : public IKrSubmission {
public:
    TWaitingGateway(quint16 AQuick, quint16 ASilent, bool AUploadFirst) : FQuick(AQuick), FSilent(ASilent), FUploadFirst(AUploadFirst) {}
    TKrSubmissionResult Send(const TKrSubmissionRequest&) override
    {
        // The reply is ignored; what counts is that the exchange has finished before the wait
        // begins. It stands outside the try, so a failure here leaves Send as an exception and is
        // not taken for a confirmed upload.
        if (FUploadFirst)
            THttpClient::Get(QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(FQuick)));
        TKrSubmissionResult r;
        try {
            THttpRequest wait;
            wait.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/confirm").arg(FSilent));
            // Long enough that the cancel, and not this timeout, ends the wait. A timeout would
            // not be caught below unless it came as ENetCancelled.
            wait.ResponseTimeoutMs = 60000;
            THttpClient::Send(wait);
        } catch (const ENetCancelled&) {
            // Nothing was uploaded, so the answer is a plain error with no reference.
            // KrSendUnderWait is expected to report it as kssCancelled, because the user stopped
            // it.
            if (!FUploadFirst) {
                r.State = kssError;
                return r;
            }
        }
        // After an upload the cancel is swallowed and control falls through to here: the document
        // is already at the gateway, so its reference has to reach the caller.
        r.State = kssSent;
        r.Reference = QStringLiteral("REF-1");
        return r;
    }
    TKrSubmissionResult CheckStatus(const QString&, const QString&, TKrGateway) override { return {}; }

private:
    quint16 FQuick, FSilent;
    bool FUploadFirst;
};

// The gateway as the panel sees it: answers set by the test, requests kept.
class TPanelFakeSubmission : public IKrSubmission {
public:
    TKrSubmissionResult SendResult;
    TKrSubmissionResult StatusResult;
    QList<TKrSubmissionRequest> Sent;
    QStringList Asked;
    TKrSubmissionResult Send(const TKrSubmissionRequest& ARequest) override
    {
        // Recorded before the answer is given, so a cancelled or failed send still counts as one
        // request; a count of 0 proves the panel stopped before the gateway.
        Sent << ARequest;
        return SendResult;
    }
    TKrSubmissionResult CheckStatus(const QString& AStructure, const QString& AReference, TKrGateway) override
    {
        // Joined into one string so that a single comparison checks both arguments and their
        // order, as in "PIT-11/R-1".
        Asked << AStructure + QLatin1Char('/') + AReference;
        return StatusResult;
    }
};

// Builds a gateway answer with the method fixed to ksmAuthData, which the panel words as "dane
// autoryzujące" in the sent text. The reference is passed on untrimmed, so the tests can see the
// panel trim it.
TKrSubmissionResult PanelAnswer(TKrSubmissionState AState, const QString& AReference, const QString& AMessage = QString())
{
    TKrSubmissionResult r;
    r.State = AState;
    r.Reference = AReference;
    r.Message = AMessage;
    r.Method = ksmAuthData;
    return r;
}

// Short texts, each different, so a status line shows which field it came from. NoSendRight and
// SentNotStored stay unset here; the tests that need them set them on a copy and build their own
// panel.
TOfficialFileKind PanelKind()
{
    TOfficialFileKind k;
    k.Title = QStringLiteral("PIT-11");
    k.GatewayTitle = QStringLiteral("Bramka");
    k.SchemaRefused = QStringLiteral("Niezgodny: ");
    k.SendCancelled = QStringLiteral("Anulowano.");
    k.NotSent = QStringLiteral("Nie wysłano: ");
    // The three places are filled in this order: gateway, method, reference. With R-1 it reads
    // "Wysłano (produkcyjna, dane autoryzujące) nr R-1."
    k.Sent = QStringLiteral("Wysłano (%s, %s) nr %s.");
    k.Accepted = QStringLiteral("Przyjęto.");
    k.InProgress = QStringLiteral("Czeka: %s.");
    k.Rejected = [](const QString& AText) { return QStringLiteral("Odrzucono: ") + AText; };
    k.UpoStored = QStringLiteral("UPO zapisane.");
    return k;
}

// The order of members matters: Form and Gateway are built before Panel, which takes both in its
// constructor. The callbacks hold this, so a world has to stay where it was created and outlive
// the sends made from it.
struct TPanelWorld {
    TAppCodeForm Form{nullptr, QStringLiteral("Okno")};
    std::shared_ptr<TPanelFakeSubmission> Gateway = std::make_shared<TPanelFakeSubmission>();
    TOfficialSendPanel Panel{Form, PanelKind(), Gateway};
    bool Right = true;
    QStringList Stored;
    QList<qint32> Reloaded;
    TPanelWorld()
    {
        // Right is read at the time of the call, so a test can change it after the world is built.
        Panel.SendRight = [this] { return Right; };
        Panel.Reload = [this](qint32 AId) { Reloaded << AId; };
    }
    // Makes a send that would succeed unless ARefusal holds a text; an empty refusal means the
    // document may go.
    TOfficialSend Send(const QString& ARefusal = QString())
    {
        TOfficialSend s;
        s.Request.Structure = QStringLiteral("PIT-11");
        s.Step = QStringLiteral("Wysyłanie...");
        s.Refusal = [ARefusal] { return ARefusal; };
        s.Id = 7;
        // Keeps the reference handed over by the panel, not the one inside the result, so the
        // trimming shows: " R-1 " from the gateway is expected here as "R-1".
        s.Store = [this](const TKrSubmissionResult&, const QString& AReference) { Stored << AReference; };
        return s;
    }
};

} // namespace

// Every outcome of a send: what reaches the gateway, what is stored and what the status line says.
TEST(OfficialSendPanelTest, ASendGoesOutOnlyWithTheRightAndNoRefusalAndStoresTheTrimmedReference)
{
    QMainWindow main;
    main.show();
    // The two cases stopped early still carry a good answer, so a panel that missed the check
    // would store "R" and fail the test. A reference of blanks counts as not sent even with
    // kssSent, and a cancel is shown without the error mark.
    const struct {
        const char* Case;
        bool Right;
        QString Refusal;
        TKrSubmissionResult Answer;
        bool Done;
        int Sent;
        QString Status;
        bool Error;
    } cases[] = {
        {"no send right", false, QString(), PanelAnswer(kssSent, QStringLiteral("R")), false, 0, NoPermissionMessage(upSend), true},
        {"refused before the gateway", true, QStringLiteral("Nie wysłano - wzór nieaktualny"), PanelAnswer(kssSent, QStringLiteral("R")), false, 0,
         QStringLiteral("Nie wysłano - wzór nieaktualny"), true},
        {"cancelled", true, QString(), KrSubmissionCancelled(), false, 1, QStringLiteral("Anulowano."), false},
        {"sent without a reference", true, QString(), PanelAnswer(kssSent, QStringLiteral("  "), QStringLiteral("brak")), false, 1,
         QStringLiteral("Nie wysłano: brak"), true},
        {"an error", true, QString(), PanelAnswer(kssError, QString(), QStringLiteral("Błąd")), false, 1, QStringLiteral("Nie wysłano: Błąd"), true},
        {"sent", true, QString(), PanelAnswer(kssSent, QStringLiteral(" R-1 ")), true, 1,
         QStringLiteral("Wysłano (produkcyjna, dane autoryzujące) nr R-1."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TPanelWorld w;
        w.Right = c.Right;
        w.Gateway->SendResult = c.Answer;
        EXPECT_EQ(w.Panel.Send(w.Send(c.Refusal)), c.Done);
        EXPECT_EQ(w.Gateway->Sent.size(), c.Sent);
        EXPECT_EQ(w.Form.StatusText(), c.Status);
        EXPECT_EQ(w.Form.StatusIsError(), c.Error);
        EXPECT_EQ(w.Stored, c.Done ? QStringList{QStringLiteral("R-1")} : QStringList());
        // The id 7 comes from TPanelWorld::Send. A reload is expected after a stored send and not
        // after the others.
        EXPECT_EQ(w.Reloaded, c.Done ? QList<qint32>{7} : QList<qint32>());
    }

    // A store that fails names the reference the gateway gave, or says its reason alone.
    for (const QString& notStored : {QStringLiteral("Wysłano (nr %s), nie zapisano: %s"), QString()}) {
        TOfficialFileKind kind = PanelKind();
        kind.SentNotStored = notStored;
        TPanelWorld w;
        // The kind goes in through the constructor, so changed texts need a second panel on the
        // same form and gateway. The world's constructor wired its own panel alone, hence the
        // separate SendRight below.
        TOfficialSendPanel panel(w.Form, kind, w.Gateway);
        panel.SendRight = [] { return true; };
        w.Gateway->SendResult = PanelAnswer(kssSent, QStringLiteral("R-2"));
        TOfficialSend send = w.Send();
        send.Store = [](const TKrSubmissionResult&, const QString&) { throw EKrError(QStringLiteral("Baza zajęta.")); };
        // False although the gateway took the document: the return value tells whether the send
        // was also stored. The text with two places takes the reference first, then the reason.
        EXPECT_FALSE(panel.Send(send));
        EXPECT_EQ(w.Form.StatusText(), notStored.isEmpty() ? QStringLiteral("Baza zajęta.") : QStringLiteral("Wysłano (nr R-2), nie zapisano: Baza zajęta."));
        EXPECT_TRUE(w.Form.StatusIsError());
    }
    TPanelWorld w;
    // An empty result lets the document go. A schema error gets the kind's prefix, an expired form
    // is refused with its own message, and a form whose state is unknown does not block the send.
    EXPECT_EQ(w.Panel.SchemaRefusal(QStringLiteral("element X"), TKrFormCheck{}), QStringLiteral("Niezgodny: element X"));
    EXPECT_EQ(w.Panel.SchemaRefusal(QString(), TKrFormCheck{kfsExpired, QStringLiteral("wzór wygasł")}),
              QStringLiteral("Nie wysłano - wzór wygasł"));
    EXPECT_TRUE(w.Panel.SchemaRefusal(QString(), TKrFormCheck{kfsUnknown, QStringLiteral("?")}).isEmpty());
}

TEST(OfficialSendPanelTest, TheStatusAnswerIsStoredAndShownByTheStateItGives)
{
    QMainWindow main;
    main.show();
    // Done tells whether the check itself went through, not whether the document was accepted: a
    // rejected one gives true and a reload, yet its status line is marked as an error.
    const struct {
        const char* Case;
        bool Applied;
        TOfficialFileState State;
        bool Throws;
        bool Done;
        QString Status;
        bool Error;
    } cases[] = {
        {"accepted", true, TOfficialFileState::ofsAccepted, false, true, QStringLiteral("Przyjęto."), false},
        {"rejected", true, TOfficialFileState::ofsRejected, false, true, QStringLiteral("Odrzucono: 401 - zły podpis"), true},
        {"waiting", true, TOfficialFileState::ofsSent, false, true, QStringLiteral("Czeka: 401 - zły podpis."), false},
        {"not applied", false, TOfficialFileState::ofsSent, false, false, QStringLiteral("Nie sprawdzono stanu wysyłki: 401 - zły podpis"), true},
        {"the store fails", true, TOfficialFileState::ofsSent, true, false, QStringLiteral("Baza zajęta"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TPanelWorld w;
        TOfficialStatusCheck check;
        check.Id = 3;
        check.Structure = QStringLiteral("PIT-11");
        check.Reference = QStringLiteral("R-1");
        check.Step = QStringLiteral("Sprawdzanie...");
        // Apply decides the outcome: its return value says whether the answer could be applied,
        // AState picks the kind's text and AText fills it in. The gateway's own answer is left at
        // its default in every case.
        check.Apply = [&](const TKrSubmissionResult&, TOfficialFileState& AState, QString& AText) {
            if (c.Throws)
                throw EKrError(QStringLiteral("Baza zajęta"));
            AText = QStringLiteral("401 - zły podpis");
            AState = c.State;
            return c.Applied;
        };
        EXPECT_EQ(w.Panel.CheckStatus(check), c.Done);
        EXPECT_EQ(w.Gateway->Asked, QStringList{QStringLiteral("PIT-11/R-1")});
        EXPECT_EQ(w.Form.StatusText(), c.Status);
        EXPECT_EQ(w.Form.StatusIsError(), c.Error);
        EXPECT_EQ(w.Reloaded, c.Done ? QList<qint32>{3} : QList<qint32>());
    }
    // The first number is the stored state, the second the value meaning accepted, the third the
    // value meaning rejected. Anything else, such as 1 against 2 and 3, counts as still sent.
    EXPECT_EQ(OfficialFileState(2, 2, 3), TOfficialFileState::ofsAccepted);
    EXPECT_EQ(OfficialFileState(3, 2, 3), TOfficialFileState::ofsRejected);
    EXPECT_EQ(OfficialFileState(1, 2, 3), TOfficialFileState::ofsSent);
    TPanelWorld w;
    w.Right = false;
    TOfficialStatusCheck check;
    // Would report success if it were reached, so the false below comes from the missing right,
    // checked before the gateway is asked.
    check.Apply = [](const TKrSubmissionResult&, TOfficialFileState&, QString&) { return true; };
    EXPECT_FALSE(w.Panel.CheckStatus(check));
    EXPECT_TRUE(w.Gateway->Asked.isEmpty());
    EXPECT_EQ(w.Form.StatusText(), NoPermissionMessage(upSend));
}

TEST(OfficialSendPanelTest, AReceiptIsStoredOnlyWhenLoadedAndNotRefused)
{
    TPanelWorld w;
    // An empty text accepts the receipt, any other text is the reason for refusing it. Here a
    // receipt has to contain the reference R-1.
    const auto refusal = [](const QString& AUpo) { return AUpo.contains(QLatin1String("R-1")) ? QString() : QStringLiteral("To nie UPO."); };
    QStringList stored;
    const auto store = [&](const QString& AUpo) { stored << AUpo; };

    // Blank text counts as nothing loaded, so neither the refusal nor the store gets a chance to
    // take it.
    w.Panel.UpoLoader = [] { return QStringLiteral("  "); };
    EXPECT_FALSE(w.Panel.LoadUpo(5, refusal, store));
    w.Panel.UpoLoader = [] { return QStringLiteral("<Potwierdzenie>R-2</Potwierdzenie>"); };
    EXPECT_FALSE(w.Panel.LoadUpo(5, refusal, store));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("To nie UPO."));
    w.Panel.UpoLoader = []() -> QString { throw EKrError(QStringLiteral("Plik za duży.")); };
    EXPECT_FALSE(w.Panel.LoadUpo(5, refusal, store));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Plik za duży."));
    w.Panel.UpoLoader = [] { return QStringLiteral("<Potwierdzenie>R-1</Potwierdzenie>"); };
    // The receipt passes the refusal this time, so the failure comes from the store; its reason
    // becomes the status line and nothing is reloaded.
    EXPECT_FALSE(w.Panel.LoadUpo(5, refusal, [](const QString&) { throw EKrError(QStringLiteral("Zapis nieudany.")); }));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Zapis nieudany."));
    EXPECT_TRUE(stored.isEmpty());
    // An assertion that stops the test, because stored.first() below needs an entry.
    ASSERT_TRUE(w.Panel.LoadUpo(5, refusal, store));
    EXPECT_EQ(stored, QStringList{QStringLiteral("<Potwierdzenie>R-1</Potwierdzenie>")});
    // Exactly one 5, which also proves that the four failed attempts before it caused no reload.
    EXPECT_EQ(w.Reloaded, QList<qint32>{5});
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("UPO zapisane."));
    EXPECT_FALSE(w.Form.StatusIsError());

    // Viewing and saving show their failure with the reason.
    w.Panel.UpoViewer = [](const QString&, const QString&) { throw Exception(QStringLiteral("brak wzoru")); };
    EXPECT_FALSE(w.Panel.ViewUpo(QStringLiteral("UPO"), stored.first()));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Podgląd UPO niedostępny: brak wzoru"));
    QString savedName;
    // An empty name plays the cancelled dialog by returning false. The status line must then still
    // hold the viewer's failure from the step above, so the order of these steps matters.
    w.Panel.FileSaver = [&](const QString& AName, const QString&) {
        savedName = AName;
        return !AName.isEmpty();
    };
    EXPECT_FALSE(w.Panel.SaveText(QString(), stored.first(), QStringLiteral("Zapisano.")));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Podgląd UPO niedostępny: brak wzoru")) << "a cancelled dialog says nothing";
    ASSERT_TRUE(w.Panel.SaveText(QStringLiteral("UPO_a.xml"), stored.first(), QStringLiteral("Zapisano.")));
    EXPECT_EQ(savedName, QStringLiteral("UPO_a.xml"));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Zapisano."));
    w.Panel.FileSaver = [](const QString&, const QString&) -> bool { throw Exception(QStringLiteral("Dysk pełny.")); };
    EXPECT_FALSE(w.Panel.SaveText(QStringLiteral("UPO_a.xml"), stored.first(), QStringLiteral("Zapisano.")));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Dysk pełny."));
}

// A kind may word the missing right its own way, and a saver that reports its own outcome keeps the status
// line: the panel adds nothing after it.
TEST(OfficialSendPanelTest, AKindsOwnRefusalAndASaverThatSpeaksForItself)
{
    TPanelWorld w;
    w.Right = false;
    EXPECT_FALSE(w.Panel.RequireSendRight());
    EXPECT_EQ(w.Form.StatusText(), NoPermissionMessage(upSend));
    TOfficialFileKind kind = PanelKind();
    kind.NoSendRight = QStringLiteral("Wysyłka wymaga prawa płatnika.");
    TOfficialSendPanel own(w.Form, kind, w.Gateway);
    own.SendRight = [] { return false; };
    // w.Send() carries no refusal of its own, so the missing right alone stops it, and the kind's
    // wording replaces the general message seen above.
    EXPECT_FALSE(own.Send(w.Send()));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Wysyłka wymaga prawa płatnika."));
    EXPECT_TRUE(w.Form.StatusIsError());
    EXPECT_TRUE(w.Gateway->Sent.isEmpty());

    own.FileSaver = [&](const QString&, const QString&) {
        w.Form.SetStatus(QStringLiteral("Zapisano plik u zapisującego."));
        return true;
    };
    // A path left from an earlier save; it must not find its way into the status line after the
    // next one.
    own.SavedPath = QStringLiteral("/tmp/stary.xml");
    // With an empty closing text the panel leaves the line as the saver set it. That SetStatus
    // also cleared the error mark left by the refused send.
    EXPECT_TRUE(own.SaveUpo(QStringLiteral("UPO.xml"), QStringLiteral("<upo/>"), QString()));
    EXPECT_EQ(w.Form.StatusText(), QStringLiteral("Zapisano plik u zapisującego."));
    EXPECT_FALSE(w.Form.StatusIsError());
}

TEST(OfficialSendPanelTest, AnExchangeStoppedUnderTheWaitShowsItsCancelText)
{
    TPanelWorld w;
    QStringList said;
    // Takes the panel's messages in place of reading the form; the flag is added as 1 or 0, so
    // "Przerwano.:1" is the cancel text shown as an error.
    w.Panel.Status = [&](const QString& AText, bool AIsError) { said << QStringLiteral("%1:%2").arg(AText).arg(AIsError); };
    bool after = false;
    // The last callback has to run even though the work threw, so whatever it restores is restored
    // after a cancel too.
    EXPECT_FALSE(w.Panel.RunUnderWait(QStringLiteral("Krok"), QStringLiteral("Przerwano."),
                                      []() -> bool { throw ENetCancelled(QStringLiteral("przerwane")); }, [&] { after = true; }));
    EXPECT_TRUE(after);
    EXPECT_EQ(said, QStringList{QStringLiteral("Przerwano.:1")});
    // Work that succeeds adds no message, so the count stays at the one from the cancel.
    EXPECT_TRUE(w.Panel.RunUnderWait(QStringLiteral("Krok"), QStringLiteral("Przerwano."), [] { return true; }));
    EXPECT_EQ(said.size(), 1);
}

// "Przerwij" pressed while the gateway confirms: a document it has already taken stays sent with its
// reference (or the store would never learn of it); one it has not taken is reported as cancelled.
TEST(KrSubmissionStepsTest, ACancelAfterTheGatewayTookTheDocumentKeepsItSent)
{
    QMainWindow main;
    main.show();
    struct TCase {
        bool UploadFirst;
        TKrSubmissionState State;
        QString Reference;
    };
    for (const TCase& c : {TCase{true, kssSent, QStringLiteral("REF-1")}, TCase{false, kssCancelled, QString()}}) {
        SCOPED_TRACE(c.UploadFirst);
        // New servers for each case, so no connection or state carries over. Content-Length
        // matches the two bytes of "ok", which lets the upload finish at once.
        TLoopbackHttpServer quick(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
        TLoopbackTrickleServer silent(1, 60000);
        TWaitingGateway gateway(quick.Port(), silent.Port(), c.UploadFirst);
        // Has to exist before the send starts, because KrSendUnderWait does not return until the
        // exchange has ended.
        TAppPrzerwijPresser presser(500);
        const TKrSubmissionResult r = KrSendUnderWait(gateway, TKrSubmissionRequest{}, QStringLiteral("JPK_KR_PD"),
                                                      QStringLiteral("Wysyłanie pliku..."), QStringLiteral("Bramka"));
        // Without a press the result would say nothing about cancelling, so the case stops here.
        ASSERT_TRUE(presser.Pressed()) << "no progress window";
        EXPECT_EQ(r.State, c.State);
        EXPECT_EQ(r.Reference, c.Reference);
    }
}

// The outcome texts made of the word's forms, as the CIT-8 and the JPK windows show them.
TEST(OfficialSendPanelTest, TheOutcomeTextsAreMadeOfTheWordsForms)
{
    // Four forms of one word: the first opens Accepted and InProgress and appears in lower case in
    // UpoStored, the second follows "Wysłano", the third follows "wysyłkę" and "Nie wysłano", the
    // last agrees with the word's gender.
    const TOfficialFileKind k =
        OfficialFileKind(QStringLiteral("PIT-11"), QStringLiteral("Bramka"),
                         {QStringLiteral("Deklaracja"), QStringLiteral("deklarację"), QStringLiteral("deklaracji"), QStringLiteral("przyjęta")});
    EXPECT_EQ(k.Title, QStringLiteral("PIT-11"));
    EXPECT_EQ(k.GatewayTitle, QStringLiteral("Bramka"));
    EXPECT_EQ(k.SendCancelled, QStringLiteral("Anulowano wysyłkę deklaracji."));
    EXPECT_EQ(k.NotSent, QStringLiteral("Nie wysłano deklaracji: "));
    EXPECT_EQ(k.Sent, QStringLiteral("Wysłano deklarację (bramka %s, %s) - numer referencyjny %s. Sprawdź stan, aby pobrać UPO."));
    EXPECT_EQ(k.Accepted, QStringLiteral("Deklaracja przyjęta - zapisano UPO (Podgląd UPO - wydruk, Zapisz UPO... - plik)."));
    EXPECT_EQ(k.InProgress, QStringLiteral("Deklaracja w trakcie przetwarzania: %s. Sprawdź stan później."));
    EXPECT_EQ(k.UpoStored, QStringLiteral("Zapisano UPO - deklaracja przyjęta."));
    // The word's forms give no text for a schema refusal or a rejection; both stay empty and are
    // left to the caller, as PanelKind fills them by hand.
    EXPECT_TRUE(k.SchemaRefused.isEmpty());
    EXPECT_FALSE(k.Rejected);
}
