#include "ui/uAppMnemonics.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

bool IsAcceleratorLetter(QChar ACh)
{
    // Letters typed with Alt on any keyboard: Polish letters need AltGr, so they are not offered.
    const char16_t c = ACh.toLower().unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Where a caption may take its letter, in order of preference: word starts first, then any letter. An example
// in the caption ("np. 17 - sp. z o.o.") is only a hint of what to type and gives none.
std::vector<int> AcceleratorPositions(const QString& AText)
{
    static const QRegularExpression example(QStringLiteral("\\bnp\\.[^)]*"));
    std::vector<bool> inExample(static_cast<size_t>(AText.size()), false);
    for (auto it = example.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            inExample[static_cast<size_t>(i)] = true;
    }
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < AText.size(); ++i)
            if ((pass == 1 || i == 0 || !AText[i - 1].isLetterOrNumber()) && IsAcceleratorLetter(AText[i])
                && !inExample[static_cast<size_t>(i)])
                order.push_back(i);
    return order;
}

// The caption with "&" before the first free letter.
QString WithAccelerator(const QString& AText, std::set<QChar>& AUsed)
{
    if (AText.contains(QLatin1Char('&')))
        return AText;
    for (int i : AcceleratorPositions(AText)) {
        const QChar ch = AText[i].toLower();
        if (AUsed.count(ch))
            continue;
        AUsed.insert(ch);
        QString result = AText;
        result.insert(i, QLatin1Char('&'));
        return result;
    }
    return AText;
}

// Where a caption is seen: the chain of tab pages (outermost first) it lies on. Only one page of a tab widget
// shows at a time and Qt takes no Alt letter of a hidden control, so captions on two pages of one tab widget
// may share a letter; captions one of whose chains begins the other's are seen together.
using TAcceleratorScope = std::vector<const QWidget*>;

bool AcceleratorScopesMeet(const TAcceleratorScope& A, const TAcceleratorScope& B)
{
    const size_t n = std::min(A.size(), B.size());
    return std::equal(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(n), B.begin());
}

// The position of the letter of each caption (-1 for none), in order of priority: each takes its first letter
// no caption seen with it has; a caption left without one then takes a letter of an earlier caption that can
// move to another of its own, so that as many captions as the letters allow answer to Alt. Captions that carry
// "&" keep theirs, and so do those of AKept once they took one (a field given its letters first keeps its
// word's letter, not left for a later caption's).
std::vector<int> MatchAccelerators(const QStringList& ACaptions, const std::vector<TAcceleratorScope>& AScopes,
                                   const std::vector<bool>& AKept)
{
    const int n = static_cast<int>(ACaptions.size());
    std::vector<std::vector<int>> positions(static_cast<size_t>(n));
    std::vector<QChar> held(static_cast<size_t>(n)); // the letter each caption answers to
    std::vector<bool> fixed(static_cast<size_t>(n), false);
    for (int c = 0; c < n; ++c) {
        if (ACaptions[c].contains(QLatin1Char('&'))) {
            held[static_cast<size_t>(c)] = MnemonicLetter(ACaptions[c]);
            fixed[static_cast<size_t>(c)] = true;
        } else {
            positions[static_cast<size_t>(c)] = AcceleratorPositions(ACaptions[c]);
        }
    }
    std::vector<int> chosen(static_cast<size_t>(n), -1);
    auto letter = [&](int c, int p) { return ACaptions[c][p].toLower(); };
    // The captions seen with c that hold l.
    auto holders = [&](int c, QChar l) {
        std::vector<int> r;
        for (int d = 0; d < n; ++d)
            if (d != c && held[static_cast<size_t>(d)] == l && AcceleratorScopesMeet(AScopes[static_cast<size_t>(c)], AScopes[static_cast<size_t>(d)]))
                r.push_back(d);
        return r;
    };
    auto give = [&](int c, int p) {
        held[static_cast<size_t>(c)] = letter(c, p);
        chosen[static_cast<size_t>(c)] = p;
    };
    auto takeFree = [&](int c) {
        for (int p : positions[static_cast<size_t>(c)])
            if (holders(c, letter(c, p)).empty()) {
                give(c, p);
                return true;
            }
        return false;
    };
    for (int c = 0; c < n; ++c)
        if (takeFree(c) && AKept[static_cast<size_t>(c)])
            fixed[static_cast<size_t>(c)] = true;
    // A caption asked to give up its letter takes a free one of its own if it has one, else one of another
    // (held by that one caption alone among those seen with it).
    std::function<bool(int, std::set<QChar>&)> take = [&](int c, std::set<QChar>& AVisited) {
        if (takeFree(c))
            return true;
        for (int p : positions[static_cast<size_t>(c)]) {
            const QChar l = letter(c, p);
            if (AVisited.count(l))
                continue;
            AVisited.insert(l);
            const std::vector<int> others = holders(c, l);
            if (others.size() != 1 || fixed[static_cast<size_t>(others.front())])
                continue;
            const int other = others.front();
            const QChar before = held[static_cast<size_t>(c)];
            held[static_cast<size_t>(c)] = l; // c's claim, so that the other moves elsewhere
            if (take(other, AVisited)) {
                give(c, p);
                return true;
            }
            held[static_cast<size_t>(c)] = before;
        }
        return false;
    };
    for (int c = 0; c < n; ++c)
        if (chosen[static_cast<size_t>(c)] < 0 && !positions[static_cast<size_t>(c)].empty()) {
            std::set<QChar> visited;
            take(c, visited);
        }
    return chosen;
}

// A control of the window itself, not of a window it holds; the window may be a tab of another.
bool OwnedByForm(const QWidget* AForm, const QWidget* AControl)
{
    for (const QWidget* p = AControl; p; p = p->parentWidget()) {
        if (p == AForm)
            return true;
        if (p->isWindow())
            return false;
    }
    return false;
}

// Shown now or when its tab is chosen: hidden neither itself nor by a parent, a tab's page aside.
bool ShownInForm(const QWidget* AForm, const QWidget* AControl)
{
    for (const QWidget* w = AControl; w && w != AForm; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// The tab bar of a tab widget.
QTabBar* TabBarOf(QWidget* AWidget)
{
    return qobject_cast<QTabWidget*>(AWidget) ? AWidget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

const char* const LettersFirstProperty = "AcceleratorLettersFirst";

// A captioned field is given its letter first through its editor, the label's buddy.
bool LettersFirst(const QWidget* AControl)
{
    return AControl && AControl->property(LettersFirstProperty).toBool();
}

struct TAcceleratorCaption {
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
    bool Shown = true; // hidden controls (of another state of the window) come after the shown ones
    const QWidget* Control = nullptr;
    bool Kept = false; // a field given its letters first: its letter is not handed on
};

} // namespace

QChar MnemonicLetter(const QString& ACaption)
{
    for (int i = 0; i + 1 < ACaption.size(); ++i) {
        if (ACaption[i] != QLatin1Char('&'))
            continue;
        if (ACaption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return ACaption[i + 1].toLower();
    }
    return QChar();
}

QStringList WithAccelerators(const QStringList& ACaptions)
{
    std::set<QChar> used;
    for (const QString& caption : ACaptions)
        if (const QChar letter = MnemonicLetter(caption); !letter.isNull())
            used.insert(letter);
    QStringList result;
    for (const QString& caption : ACaptions)
        result << WithAccelerator(caption, used);
    return result;
}

QString AcceleratorLetters(const QString& ACaption)
{
    QString letters;
    for (int i : AcceleratorPositions(ACaption))
        letters += ACaption[i].toLower();
    return letters;
}

QString PlainCaption(const QString& ACaption)
{
    QString text = ACaption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void AssignAccelerators(QWidget* AForm)
{
    if (!AForm)
        return;
    // More captions than letters: the default and footer buttons take theirs first, with the controls given
    // letters first, then the others in the order they were made, hidden ones after the shown.
    std::vector<TAcceleratorCaption> first, others;
    for (QWidget* w : AForm->findChildren<QWidget*>()) {
        if (!OwnedByForm(AForm, w))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button && (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
            if (button->text().isEmpty())
                continue;
            TAcceleratorCaption c{[button] { return button->text(); }, [button](const QString& AText) { button->setText(AText); },
                                  ShownInForm(AForm, button), button};
            auto* push = qobject_cast<QPushButton*>(w);
            (push && (push->isDefault() || push->property("ModalResult").isValid() || LettersFirst(push)) ? first : others).push_back(c);
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && label->textFormat() != Qt::RichText
                   && !Qt::mightBeRichText(label->text()) && !label->text().isEmpty()) {
            (LettersFirst(label->buddy()) ? first : others)
                .push_back({[label] { return label->text(); }, [label](const QString& AText) { label->setText(AText); },
                            ShownInForm(AForm, label->buddy()), label->buddy(), LettersFirst(label->buddy())});
        } else if (auto* tabs = qobject_cast<QTabBar*>(w) ? qobject_cast<QTabBar*>(w) : TabBarOf(w);
                   tabs && (tabs != w || !qobject_cast<QTabWidget*>(w->parentWidget()))) {
            // A tab widget's tabs read before its pages: its bar is met after the pages' controls.
            auto& list = LettersFirst(tabs) || LettersFirst(tabs->parentWidget()) ? first : others;
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->tabText(i).isEmpty())
                    list.push_back({[tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& AText) { tabs->setTabText(i, AText); },
                                           true, tabs});
        }
    }
    const auto shown = [](const TAcceleratorCaption& c) { return c.Shown; };
    std::stable_partition(first.begin(), first.end(), shown);
    std::stable_partition(others.begin(), others.end(), shown);
    // The hidden footer buttons after every shown caption.
    const auto hiddenFirst = std::find_if_not(first.begin(), first.end(), shown);
    std::vector<TAcceleratorCaption> hidden(hiddenFirst, first.end());
    first.erase(hiddenFirst, first.end());
    first.insert(first.end(), others.begin(), others.end());
    std::stable_partition(first.begin(), first.end(), shown);
    first.insert(first.end(), hidden.begin(), hidden.end());
    QStringList texts;
    std::vector<TAcceleratorScope> scopes;
    std::vector<bool> kept;
    for (const TAcceleratorCaption& c : first) {
        texts << c.Get();
        kept.push_back(c.Kept);
        TAcceleratorScope scope;
        for (const QWidget* w = c.Control; w && w != AForm; w = w->parentWidget())
            if (qobject_cast<const QStackedWidget*>(w->parentWidget()) && qobject_cast<const QTabWidget*>(w->parentWidget()->parentWidget()))
                scope.insert(scope.begin(), w);
        scopes.push_back(std::move(scope));
    }
    const std::vector<int> chosen = MatchAccelerators(texts, scopes, kept);
    for (size_t i = 0; i < first.size(); ++i)
        if (chosen[i] >= 0)
            first[i].Set(QString(texts[static_cast<int>(i)]).insert(chosen[i], QLatin1Char('&')));
}

void GiveLettersFirst(QWidget* AControl)
{
    if (AControl)
        AControl->setProperty(LettersFirstProperty, true);
}

namespace {

// ACaption with "&" before ALetter, where it may take it.
QString CaptionWithLetter(QChar ALetter, const QString& ACaption)
{
    QString caption = ACaption;
    if (!ALetter.isNull() && !caption.contains(QLatin1Char('&')))
        for (int i : AcceleratorPositions(caption))
            if (caption[i].toLower() == ALetter) {
                caption.insert(i, QLatin1Char('&'));
                break;
            }
    return caption;
}

} // namespace

void SetTabCaption(QTabWidget* ATabs, int AIndex, const QString& ACaption)
{
    ATabs->setTabText(AIndex, CaptionWithLetter(MnemonicLetter(ATabs->tabText(AIndex)), ACaption));
}

void SetButtonCaption(QAbstractButton* AButton, const QString& ACaption)
{
    QChar letter = MnemonicLetter(AButton->text());
    if (letter.isNull())
        letter = AButton->property("AppLetter").toChar();
    else
        AButton->setProperty("AppLetter", letter);
    AButton->setText(CaptionWithLetter(letter, ACaption));
}
