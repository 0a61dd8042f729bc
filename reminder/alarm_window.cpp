// alarm_window.cpp - the alarm window.
#include "reminder/alarm_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "common/faults.h"
#include "common/resource_module.h"
#include "reminder/messages.h"
#include "reminder/reminder_element.h"
#include "resources/reminder_ids.h"
#include "ui/message_boxes.h"
#include "ui/soft_key_bar.h"
#include "ui/text_conversion.h"

namespace bravik::reminder {

namespace ids = resources::ids::reminder;
using ui::SoftKeyBar;

// The client area: paints the alarm and takes the keys.
class AlarmWindow::View : public QWidget {
public:
    explicit View(AlarmWindow& window) : m_window(window) {
        setFocusPolicy(Qt::StrongFocus);
        // The whole area is painted every time: nothing to erase first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // How far the message is scrolled up, in pixels.
    int scrolled() const { return m_scrolled; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int total = totalHeight();
        // Clamped again because a resize or a new message since the last scroll may have shortened
        // the range. The upper bound cannot be negative, as totalHeight() is at least height().
        m_scrolled = std::clamp(m_scrolled, 0, total - height());
        painter.translate(0, -m_scrolled);
        paintAlarm(painter, QSize(width(), total), m_window.m_colours, m_window.m_picture,
                   m_window.m_message);
        // The alarm is drawn in message coordinates, the bar in view coordinates, so the shift
        // must be undone first.
        painter.resetTransform();
        if (total > height()) {
            // Where the view lies in the whole message, as a thin bar at the right edge.
            QColor bar = m_window.m_colours.text;
            bar.setAlpha(128);
            // With height 200, total 800 and 300 pixels scrolled, the bar starts at 300 * 200 /
            // 800 = 75 and is 200 * 200 / 800 = 50 high. At the far end, 600, it starts at 150 and
            // meets the bottom edge.
            painter.fillRect(width() - 3, m_scrolled * height() / total, 3,
                             std::max(8, height() * height() / total), bar);
        }
    }

    void wheelEvent(QWheelEvent* event) override {
        // A usual wheel notch gives 120, so 60 pixels; turning the wheel away from the user is
        // positive and moves back towards the top.
        scroll(-event->angleDelta().y() / 2);
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override {
        // A message longer than the window scrolls with these keys; their release still
        // silences the alarm, as every key's does.
        const int line = fontMetrics().height();
        switch (event->key()) {
            case Qt::Key_Up:
                scroll(-line);
                break;
            case Qt::Key_Down:
                scroll(line);
                break;
            case Qt::Key_PageUp:
                // A page is one line short of the view, so the last line read stays visible.
                scroll(-(height() - line));
                break;
            case Qt::Key_PageDown:
                scroll(height() - line);
                break;
            case Qt::Key_Home:
                // The distance is larger than the range can be; scroll() cuts it to the exact end.
                scroll(-totalHeight());
                break;
            case Qt::Key_End:
                scroll(totalHeight());
                break;
            default:
                // The base class ignores the event, which lets it travel on to the parent widget.
                QWidget::keyPressEvent(event);
        }
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        // F1 and F2 belong to the soft-key bar, which has acted on their press already.
        if (event->isAutoRepeat() || event->key() == Qt::Key_F1 || event->key() == Qt::Key_F2) {
            // A key held down can deliver auto-repeat releases; the alarm is silenced when the key
            // is really let go.
            return;
        }
        try {
            m_window.silenceAlarm();
        } catch (...) {
            // A key that fails to silence changes nothing; nothing may reach the event loop.
        }
    }

private:
    int totalHeight() const {
        // A message that fits gives exactly height(), which makes the scroll range 0 and leaves
        // out the bar.
        return std::max(height(), alarmHeight(font(), width(), m_window.m_message));
    }
    void scroll(int pixels) {
        m_scrolled = std::clamp(m_scrolled + pixels, 0, totalHeight() - height());
        update();
    }

    AlarmWindow& m_window;
    int m_scrolled = 0;
};

// The window keeps a reference to services, so the AlarmServices object itself must live until the
// destructor has run, which still uses it.
AlarmWindow::AlarmWindow(const AlarmServices& services, const QString& title,
                         const CreationParameters& parameters)
    : m_services(services),
      m_noSnooze(parameters.noSnooze),
      m_volume(services.device.volume()),
      m_alerting(services.device, services.timers, m_volume, services.settings,
                 services.soundsFolder, services.alarmTone, ui::fromQString(title)) {
    setWindowTitle(title);
    const resources::ResourceModule* module = resources::ResourceModule::current();
    const resources::Menu* menu = module ? module->menu(ids::kSoftKeys) : nullptr;
    // Dereferences menu, so it may be called only when there is one. The result points into the
    // menu's items.
    const auto commandText = [menu](unsigned command) -> const std::string* {
        for (const auto& item : menu->items) {
            if (item.kind == resources::MenuItem::Kind::Command && item.id == command) {
                return &item.text;
            }
        }
        return nullptr;
    };
    const std::string* dismissText = menu ? commandText(ids::kDismiss) : nullptr;
    const std::string* snoozeText = menu ? commandText(ids::kSnooze) : nullptr;
    if (!dismissText || !snoozeText) {
        // Nothing rings yet and no timer handler is set, which matters because the destructor does
        // not run when a constructor throws.
        throw faults::Fault(resources::loadString(ids::kCannotCreateMainWindow));
    }
    m_dismissText = ui::toQString(*dismissText);
    m_snoozeText = ui::toQString(*snoozeText);
    softKeys().setLeft(m_dismissText, [this] { dismiss(); });
    softKeys().setRight(m_snoozeText, [this] { snooze(); });

    auto* view = new View(*this);
    setContent(view);
    view->setFocus();
    loadLook();
    if (m_noSnooze) {
        hideSnoozeKey();
    }

    // Set before start() arms the timers. It captures this, so the destructor has to remove it.
    m_services.timers.setHandler([this](TimerId id) { onTimer(id); });
    m_alerting.setMessageHandler([this](const std::string& message) {
        m_message = ui::toQString(message);
        content()->update();
    });

    std::string message;
    std::optional<taskdoc::Reminder> reminder;
    if (parameters.taskPath && !isBlank(*parameters.taskPath)) {
        try {
            reminder = loadReminderElement(*parameters.taskPath);
        } catch (...) {
            // With no reminder, start() rings the clock sound and keeps this text as the alarm's
            // message, above any later player failure.
            message =
                formatResource(ids::kCannotLoadTask, {*parameters.taskPath, currentFailureText()});
        }
    }
    try {
        m_alerting.start(reminder, message);
    } catch (...) {
        // This replaces the text gathered so far. When no sound gets a player, start() has already
        // armed the activity timeout, so that still runs.
        message = formatResource(ids::kCannotNotify, {currentFailureText()});
    }
    // Copied after start(), which extends the text through its reference parameter.
    m_message = ui::toQString(message);
}

AlarmWindow::~AlarmWindow() {
    // The handler goes first, so that no expiry reaches a window being destroyed. Backlight is
    // stopped here because Alerting::stop() leaves that timer running.
    m_services.timers.setHandler(nullptr);
    m_services.timers.stop(TimerId::Countdown);
    m_services.timers.stop(TimerId::Backlight);
    finish();
}

void AlarmWindow::dismiss() {
    // A last countdown tick before the queued close would otherwise turn the dismissal into a
    // snooze.
    m_services.timers.stop(TimerId::Countdown);
    closeLater();
}

void AlarmWindow::snooze() {
    if (m_noSnooze) {
        dismiss();
        return;
    }
    m_snoozeRequested = true;
    closeLater();
}

void AlarmWindow::silenceAlarm() {
    if (m_noSnooze) {
        dismiss();
        return;
    }
    if (m_countdown != 0) {
        // Further keys neither restart nor lengthen a running countdown. After the activity
        // timeout the count is still 0, so a key then starts one.
        return;
    }
    m_alerting.stop();
    m_countdown = kCountdownSteps;
    updateDismissLabel();
    hideSnoozeKey();
    try {
        // Must follow stop(), which has just released the backlight requirement.
        m_alerting.requestBacklight();
    } catch (const std::exception&) {
        // No screen saver to ask: the countdown runs all the same.
    }
    m_services.timers.start(TimerId::Countdown, kCountdownPeriod);
}

void AlarmWindow::closeEvent(QCloseEvent* event) {
    finish();
    event->accept();
}

void AlarmWindow::changeEvent(QEvent* event) {
    // The system's colours changed: take them, without asking for a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The theme is read before loadLook(), which takes COLOR_ALERTWINDOW from it.
        m_services.theme.loadTheme();
        loadLook();
    }
    ui::PhoneWindow::changeEvent(event);
}

void AlarmWindow::loadLook() {
    m_colours = themeColours(palette(), m_services.theme.namedColor("COLOR_ALERTWINDOW"));
    const resources::ResourceModule* module = resources::ResourceModule::current();
    m_picture = module ? loadAlarmPicture(module->picture(ids::kAlarmClock)) : QImage();
}

void AlarmWindow::onTimer(TimerId id) {
    // The alerting gets each expiry first and returns false for Countdown, which belongs to the
    // window.
    if (!m_alerting.handleTimer(id) && id == TimerId::Countdown) {
        countdownStep();
    }
}

void AlarmWindow::countdownStep() {
    // An expiry with no countdown running would take the count to -1, past the test for 0 below.
    if (m_countdown == 0) {
        return;
    }
    // From 5, the ticks at 5, 10, 15 and 20 s show 4, 3, 2 and 1; the one at 25 s reaches 0 and
    // snoozes.
    if (--m_countdown == 0) {
        m_services.timers.stop(TimerId::Countdown);
        m_snoozeRequested = true;
        closeLater();
    } else {
        updateDismissLabel();
    }
}

void AlarmWindow::updateDismissLabel() {
    softKeys().setLeft(ui::toQString(formatResource(ids::kDismissCountdown, {m_countdown})),
                       [this] { dismiss(); });
}

void AlarmWindow::hideSnoozeKey() {
    // The key is gone from the bar, but F2 still does what it did.
    softKeys().setRight(QString(), [this] { snooze(); });
}

void AlarmWindow::closeLater() {
    // Several requests may be queued before the window closes; finish() does its work once
    // whatever their number.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void AlarmWindow::finish() {
    if (m_finished) {
        return;
    }
    // Set before the work, so that a second call, from the destructor after closeEvent() or while
    // the error box is open, returns at once.
    m_finished = true;
    m_alerting.stop();
    if (!m_snoozeRequested) {
        return;
    }
    try {
        // Runs after the alerting has stopped, so the alarm is already quiet if an error box
        // appears. Failures are held here because finish() also runs in the destructor, where an
        // escaping exception would end the program.
        m_services.snooze.registerSnooze();
    } catch (...) {
        try {
            ui::showError(nullptr, {}, formatResource(ids::kCannotSnooze, {currentFailureText()}));
        } catch (...) {
        }
    }
}

}  // namespace bravik::reminder
