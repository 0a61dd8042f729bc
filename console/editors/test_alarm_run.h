// test_alarm_run.h - a test alarm that rings while the console goes on, watched from the event
// loop.
#pragma once

#include <QObject>
#include <memory>

#include "editing/test_alarm.h"

class QSocketNotifier;

namespace bravik::console {

// Owns a running TestAlarm and watches for the end of its reminder without blocking, so the
// console keeps painting and answering keys while the alarm rings. When the reminder has ended
// it is reaped, the test copy goes, ended() is emitted and the object deletes itself. An owner
// that goes first (the console closing) ends the reminder.
class TestAlarmRun : public QObject {
    Q_OBJECT

public:
    TestAlarmRun(std::unique_ptr<editing::TestAlarm> test, QObject* parent);
    ~TestAlarmRun() override;

signals:
    void ended();

private:
    void checkEnd();

    std::unique_ptr<editing::TestAlarm> m_test;
    QSocketNotifier* m_notifier;
};

}  // namespace bravik::console
