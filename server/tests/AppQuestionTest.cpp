/*
 * Checks the question rules that need neither database nor server: cleaning and validating typed
 * text, deciding on replies and limits, converting codes, and building the texts shown to the
 * user. Larger groups of cases sit in tables whose results are compared in a loop, with the case
 * name printed on failure. A validator reports success as an empty string and otherwise returns
 * the message to show.
 */
#include "server/uAppQuestion.h"

#include <gtest/gtest.h>

namespace {

// LastFrom follows the last item of AEntries, so ALast counts only when the list is empty.
TAppQuestionThread QuestionThreadOf(TAppQuestionStatus AStatus, std::initializer_list<TAppQuestionSender> AEntries,
                           TAppQuestionSender ALast = TAppQuestionSender::aqfClient)
{
    TAppQuestionThread t;
    t.Id = 3;
    t.Revision = 4;
    t.Status = AStatus;
    t.LastFrom = ALast;
    for (TAppQuestionSender s : AEntries) {
        TAppQuestionEntry e;
        e.From = s;
        t.Entries.push_back(e);
        t.LastFrom = s;
    }
    return t;
}

} // namespace

TEST(AppQuestionTest, WhatTheUserTypesIsCleanedAndChecked)
{
    const QString s150(150, u'a');
    // Lengths are measured after cleaning: the 150-character subject passes with a blank and a tab
    // around it. CR LF counts as one character, so 499 + 1 + 500 makes exactly 1000. Cutting "abc
    // def" at 5 leaves two trailing blanks, which are dropped, while "abc " already fits and keeps
    // its blank.
    const struct {
        const char* Name;
        QString Got;
        QString Expected;
    } cases[] = {
        {"subject of 150", ValidateAppQuestionSubject(u' ' + s150 + u'\t'), {}},
        {"subject of 151", ValidateAppQuestionSubject(s150 + u'b'), QStringLiteral("Temat może mieć najwyżej 150 znaków (wpisano 151).")},
        {"subject of blanks", ValidateAppQuestionSubject(QStringLiteral(" \t \r\n")), QStringLiteral("Wpisz temat pytania.")},
        {"area of 50", ValidateAppQuestionArea(QString(50, u'x')), {}},
        {"area of 51", ValidateAppQuestionArea(QString(51, u'x')), QStringLiteral("Obszar może mieć najwyżej 50 znaków.")},
        {"no area", ValidateAppQuestionArea({}), QStringLiteral("Wybierz obszar pytania.")},
        {"content of blanks", ValidateAppQuestionContent(QStringLiteral(" \r\n\t\n ")), QStringLiteral("Wpisz treść.")},
        {"content of 1000 with CR LF", ValidateAppQuestionContent(QString(499, u'a') + QStringLiteral("\r\n") + QString(500, u'b')), {}},
        {"content of 1001", ValidateAppQuestionContent(QString(1001, u'a')), QStringLiteral("Treść może mieć najwyżej 1000 znaków (wpisano 1001).")},
        {"line cleaned", AppQuestionCleanLine(QStringLiteral("  a    b\x01 ")), QStringLiteral("a b")},
        {"text cleaned", AppQuestionCleanText(QStringLiteral("\r\n a\tb\r\nc\rd\x7f\x02\n\n")), QStringLiteral("a b\nc\nd")},
        {"cut drops trailing blanks", AppQuestionCut(QStringLiteral("abc  def"), 5), QStringLiteral("abc")},
        {"short text uncut", AppQuestionCut(QStringLiteral("abc "), 5), QStringLiteral("abc ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Name;
    EXPECT_EQ(AppQuestionContentLength(QStringLiteral("a\r\nb")), 3);

    // The name of 150 and the system text of 120 characters pass validation, because Sanitized
    // shortens them to 100 instead of refusing the request.
    TAppQuestionRequest r{QStringLiteral(" Temat  pytania "), QStringLiteral("VAT i JPK"), QStringLiteral(" treść\r\n"), 7,
                          QString(150, u'n'), {QStringLiteral(" 1.2.3.4 "), QString(120, u'o'), QStringLiteral("SQLite")}};
    EXPECT_TRUE(r.Validate().isEmpty());
    const TAppQuestionRequest clean = r.Sanitized();
    EXPECT_EQ(clean.Subject, QStringLiteral("Temat pytania"));
    EXPECT_EQ(clean.Content, QStringLiteral("treść"));
    EXPECT_EQ(clean.AuthorName.size(), 100);
    EXPECT_EQ(clean.Technical.AppVersion, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(clean.Technical.Os.size(), 100);
    r.Area.clear();
    EXPECT_EQ(r.Validate(), QStringLiteral("Wybierz obszar pytania."));
    // Each missing part gets its own word for unknown, so the text keeps its shape.
    EXPECT_EQ(TAppQuestionTechnical{}.Text(), QStringLiteral("Wersja programu: nieznana; system: nieznany; baza: nieznana"));
}

TEST(AppQuestionTest, ThreadAndLimitRules)
{
    using S = TAppQuestionSender;
    // Without entries the thread still counts one pending client entry, which leaves room for one
    // more.
    TAppQuestionThread fresh = QuestionThreadOf(TAppQuestionStatus::aqsNew, {});
    EXPECT_EQ(fresh.PendingClientEntries(), 1);
    EXPECT_TRUE(fresh.CanReply());
    // Only client entries after the last answer are pending, here two. That blocks a reply even
    // though the status says answered.
    const TAppQuestionThread twoOwn = QuestionThreadOf(TAppQuestionStatus::aqsAnswered, {S::aqfClient, S::aqfQev, S::aqfClient, S::aqfClient});
    EXPECT_EQ(twoOwn.PendingClientEntries(), 2);
    EXPECT_FALSE(twoOwn.CanReply());
    const TAppQuestionThread answered = QuestionThreadOf(TAppQuestionStatus::aqsAnswered, {S::aqfClient, S::aqfQev});
    EXPECT_TRUE(answered.CanReply());
    EXPECT_TRUE(answered.HasUnreadAnswer());
    const TAppQuestionThread closed = QuestionThreadOf(TAppQuestionStatus::aqsClosed, {S::aqfClient, S::aqfQev});
    EXPECT_FALSE(closed.CanReply());
    EXPECT_FALSE(closed.CanClose());
    fresh.ReadRevision = 0; // the newest entry is his own: nothing unread
    EXPECT_FALSE(fresh.HasUnreadAnswer());

    const TDateTime now = EncodeDate(2026, 3, 2);
    // Limits are given as maximum, days, used and next moment. A maximum of 0 means none was
    // given, so 5 in 7 days applies and the 30 is ignored. A next moment ahead blocks although 2
    // of 5 are used; once it has passed, one question is free although 5 of 5 are used. Adding 0.5
    // to 2 March gives 12:00 that day.
    const struct {
        const char* Name;
        TAppQuestionLimit Limit;
        bool Exhausted;
        int Remaining;
        QString Text;
    } limits[] = {
        {"none given", {0, 30, 0, 0}, false, 5, QStringLiteral("Limit: 5 pytań w ciągu 7 dni")},
        {"used up", {5, 7, 5, 0}, true, 0, QStringLiteral("Wykorzystano limit 5 pytań w ciągu 7 dni")},
        {"next moment passed", {5, 7, 5, now - 1}, false, 1, QStringLiteral("Zostało pytań: 1 z 5")},
        {"next moment ahead", {5, 7, 2, now + 0.5}, true, 0, QStringLiteral("Kolejne pytanie od 02.03.2026 12:00")},
        {"some left", {5, 7, 2, 0}, false, 3, QStringLiteral("Zostało pytań: 3 z 5")},
    };
    for (const auto& c : limits) {
        EXPECT_EQ(c.Limit.IsExhausted(now), c.Exhausted) << c.Name;
        EXPECT_EQ(c.Limit.Remaining(now), c.Remaining) << c.Name;
        // Only the beginning is compared, as the text may go on after it.
        EXPECT_TRUE(c.Limit.Text(now).startsWith(c.Text)) << c.Name << ": " << c.Limit.Text(now).toStdString();
    }
}

TEST(AppQuestionTest, CodesAreasPrivacyIdentifierAndSystem)
{
    TAppQuestionStatus status;
    EXPECT_TRUE(TryAppQuestionStatusFromApi(QStringLiteral(" CLOSED "), status));
    EXPECT_EQ(status, TAppQuestionStatus::aqsClosed);
    // A database code is not a server code. Failure also resets the output to aqsNew, so the
    // earlier aqsClosed does not linger.
    EXPECT_FALSE(TryAppQuestionStatusFromApi(QStringLiteral("zamkniete"), status));
    EXPECT_EQ(status, TAppQuestionStatus::aqsNew);
    EXPECT_TRUE(TryAppQuestionStatusFromDb(QStringLiteral("w_toku"), status));
    EXPECT_EQ(AppQuestionStatusText(status), QStringLiteral("W toku"));
    TAppQuestionSender sender;
    EXPECT_TRUE(TryAppQuestionSenderFromDb(QStringLiteral("Klient"), sender));
    // The two sets of sender codes are kept apart: "klient" is known to the database only.
    EXPECT_FALSE(TryAppQuestionSenderFromApi(QStringLiteral("klient"), sender));
    EXPECT_TRUE(TryAppQuestionSenderFromApi(QStringLiteral("QEV"), sender));
    EXPECT_EQ(AppQuestionSenderDbCode(sender), QStringLiteral("qev"));

    // A list with nothing but blanks falls back to the default areas.
    EXPECT_EQ(NormalizeAppQuestionAreas({QStringLiteral("  "), QString()}), DefaultAppQuestionAreas());
    EXPECT_EQ(DefaultAppQuestionAreas().size(), 13);
    // Areas that differ only in case or outer blanks are one area, and the first spelling wins.
    // Inner runs of blanks shrink to one.
    EXPECT_EQ(NormalizeAppQuestionAreas({QStringLiteral("Płace"), QStringLiteral(" PŁACE "), QStringLiteral("Ogólne  x")}),
              (QStringList{QStringLiteral("Płace"), QStringLiteral("Ogólne x")}));

    // With no administrator or contact given, the default administrator is named and the address
    // serves as the contact.
    const QString note = AppQuestionPrivacyText(30, {}, {}, QStringLiteral("https://qev.example/prywatnosc"));
    EXPECT_TRUE(note.startsWith(QStringLiteral("Pytanie trafi na serwer QEV Software: temat")));
    EXPECT_TRUE(note.contains(QStringLiteral("po 30 dniach od ostatniego wpisu.")));
    EXPECT_TRUE(note.contains(QStringLiteral(" Administratorem danych jest QEV Software (")));
    EXPECT_TRUE(note.endsWith(QStringLiteral("Kontakt w sprawie danych: https://qev.example/prywatnosc.")));
    EXPECT_FALSE(AppQuestionPrivacyText(0, QStringLiteral(" Biuro "), QStringLiteral(" iod@biuro.pl ")).contains(QStringLiteral("http")));
    // A retention of 0 days means no deadline, so the text must not promise one.
    EXPECT_TRUE(AppQuestionPrivacyText(0, QStringLiteral("Biuro"), {}).contains(QStringLiteral("dopóki nie usunie go QEV Software.")));
    EXPECT_TRUE(AppQuestionPrivacyNote(0).endsWith(QStringLiteral("danych osobowych.")));
    EXPECT_TRUE(AppQuestionPrivacyNote(30).endsWith(QStringLiteral("; usunięcie po 30 dniach od ostatniego wpisu.")));

    const QString id = NewAppQuestionDatabaseId();
    EXPECT_TRUE(IsValidAppQuestionDatabaseId(id));
    // Only the bare lower-case form of 36 characters is valid: upper case, braces or a missing
    // character are refused.
    EXPECT_FALSE(IsValidAppQuestionDatabaseId(id.toUpper()));
    EXPECT_FALSE(IsValidAppQuestionDatabaseId(u'{' + id + u'}'));
    EXPECT_FALSE(IsValidAppQuestionDatabaseId(id.left(35)));

    // The build number overrides the product name: 22631 turns Windows 10 into 11, while 19045
    // leaves it.
    EXPECT_EQ(AppQuestionOsText(QStringLiteral("Windows 10 Pro"), 22631, QStringLiteral("23H2"), false),
              QStringLiteral("Windows 11 Pro 23H2 (64-bit)"));
    EXPECT_EQ(AppQuestionOsText(QStringLiteral("Windows 10 Pro"), 19045, QStringLiteral("22H2"), true),
              QStringLiteral("Windows 10 Pro 22H2 (32-bit)"));
    // Without arguments the text depends on the machine, so only its presence and the limit of 100
    // can be checked.
    EXPECT_FALSE(AppQuestionOsText().isEmpty());
    EXPECT_LE(AppQuestionOsText().size(), 100);
}
