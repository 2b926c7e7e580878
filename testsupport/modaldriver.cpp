#include "modaldriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>

namespace testsupport {

namespace {

// How long a modal dialog may stay open with nobody to answer it. Drivers answer within one
// poll; this only bounds how long a forgotten dialog holds the test up.
constexpr int kUnansweredMsecs = 3000;
constexpr int kPollMsecs = 10;

enum class Kind { Modal, Popup };

struct Driver
{
    int id;
    Kind kind;
    std::function<void(QWidget*)> act;
    QByteArray scope; // the test function (and data row) that set it up
    qint64 deadlineMsecs; // on `clock`; 0 for none
};

QByteArray currentScope()
{
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + QByteArray(tag ? tag : "");
}

class DialogWatch
{
public:
    static DialogWatch& instance()
    {
        static DialogWatch watch;
        return watch;
    }

    int add(Kind kind, std::function<void(QWidget*)> act, int timeoutMs)
    {
        start();
        m_drivers.push_back({++m_lastId, kind, std::move(act), currentScope(),
                             timeoutMs > 0 ? m_clock.elapsed() + timeoutMs : 0});
        return m_lastId;
    }

    void remove(int id)
    {
        for (auto it = m_drivers.begin(); it != m_drivers.end(); ++it) {
            if (it->id == id) {
                m_drivers.erase(it);
                return;
            }
        }
    }

    void watchUnanswered()
    {
        m_watchUnanswered = true;
        start();
    }

private:
    void start()
    {
        if (m_timer)
            return;
        m_clock.start();
        m_timer = new QTimer(qApp);
        m_timer->setInterval(kPollMsecs);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { poll(); });
        m_timer->start();
    }

    void dropStale()
    {
        const QByteArray scope = currentScope();
        const qint64 now = m_clock.elapsed();
        for (auto it = m_drivers.begin(); it != m_drivers.end();) {
            if (it->scope != scope || (it->deadlineMsecs > 0 && now >= it->deadlineMsecs))
                it = m_drivers.erase(it);
            else
                ++it;
        }
    }

    // Hands the oldest driver of `kind` to `widget`; false when none waits. The driver runs
    // from a posted event, not from this timer's own call: Qt does not fire a timer again
    // while its call is still running, and an act() may run event loops of its own (a wait,
    // a nested dialog) in which the next dialog must still be answered.
    bool answer(Kind kind, QWidget* widget)
    {
        for (auto it = m_drivers.begin(); it != m_drivers.end(); ++it) {
            if (it->kind != kind)
                continue;
            std::function<void(QWidget*)> act = std::move(it->act);
            m_drivers.erase(it);
            if (kind == Kind::Modal)
                m_answered = widget;
            ++m_acting;
            QPointer<QWidget> target(widget);
            QMetaObject::invokeMethod(
                m_timer,
                [this, act = std::move(act), target] {
                    if (target)
                        act(target);
                    --m_acting;
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }

    void poll()
    {
        dropStale();
        if (m_answered && !m_answered->isVisible())
            m_answered = nullptr;

        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !modal->isVisible())
            modal = nullptr;
        if (modal && modal != m_answered && answer(Kind::Modal, modal))
            return;
        if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible())
            answer(Kind::Popup, popup);
        // A dialog a driver is still busy with is not waiting for an answer.
        checkUnanswered(modal == m_answered && m_acting > 0 ? nullptr : modal);
    }

    void checkUnanswered(QWidget* modal)
    {
        if (!m_watchUnanswered || !modal) {
            m_waiting = nullptr;
            return;
        }
        if (modal != m_waiting) {
            m_waiting = modal;
            m_waitingSince.start();
            return;
        }
        if (m_waitingSince.elapsed() < kUnansweredMsecs)
            return;
        m_waiting = nullptr;
        const QByteArray message = "a dialog nobody answered: " + describeDialog(modal).toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->hide();
    }

    std::deque<Driver> m_drivers;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_answered; // the dialog a driver acted on, until it closes
    QPointer<QWidget> m_waiting;  // the dialog shown with no driver
    QElapsedTimer m_waitingSince;
    bool m_watchUnanswered = false;
    int m_acting = 0;
    int m_lastId = 0;
};

} // namespace

QAction* menuEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void whenModalShown(std::function<void(QWidget*)> act, int timeoutMs)
{
    DialogWatch::instance().add(Kind::Modal, std::move(act), timeoutMs);
}

bool modalShownDuring(const std::function<void()>& code)
{
    auto shown = std::make_shared<bool>(false);
    DialogWatch& watch = DialogWatch::instance();
    const int id = watch.add(Kind::Modal, [shown](QWidget* dialog) {
        *shown = true;
        if (auto* modal = qobject_cast<QDialog*>(dialog))
            modal->done(QDialog::Rejected);
        else
            dialog->hide();
    }, 0);
    code();
    watch.remove(id);
    return *shown;
}

void whenPopupShown(std::function<void(QWidget*)> act, int timeoutMs)
{
    DialogWatch::instance().add(Kind::Popup, std::move(act), timeoutMs);
}

void failOnUnansweredDialogs()
{
    DialogWatch::instance().watchUnanswered();
}

QString describeDialog(const QWidget* dialog)
{
    QString text;
    if (auto* box = qobject_cast<const QMessageBox*>(dialog))
        text = box->text();
    else if (auto* input = qobject_cast<const QInputDialog*>(dialog))
        text = input->labelText();
    return QStringLiteral("«%1» (%2)%3")
        .arg(dialog->windowTitle(), QString::fromLatin1(dialog->metaObject()->className()),
             text.isEmpty() ? QString() : QStringLiteral(": ") + text);
}

} // namespace testsupport
