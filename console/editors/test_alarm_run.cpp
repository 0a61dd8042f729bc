// test_alarm_run.cpp - the end of a test alarm's reminder, seen from the event loop.
#include "console/editors/test_alarm_run.h"

#include <QSocketNotifier>

namespace bravik::console {

TestAlarmRun::TestAlarmRun(std::unique_ptr<editing::TestAlarm> test, QObject* parent)
    : QObject(parent),
      m_test(std::move(test)),
      m_notifier(new QSocketNotifier(m_test->endDescriptor(), QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &TestAlarmRun::checkEnd);
}

TestAlarmRun::~TestAlarmRun() = default;

void TestAlarmRun::checkEnd() {
    if (!m_test || !m_test->finished()) {
        return;
    }
    // The descriptor stays readable: no more notices once the reminder has been reaped.
    m_notifier->setEnabled(false);
    m_test.reset();
    emit ended();
    deleteLater();
}

}  // namespace bravik::console
