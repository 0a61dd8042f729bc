// schedule_pages.h - the pages of the schedule editor, one per preset.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "console/editors/editor_context.h"
#include "taskdoc/schedule.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace bravik::console {

class SelectorLabel;

// A page shows the controls of its preset. It keeps its own values while the editor lives; only
// the first page shown is loaded from the schedule being edited, others start at their defaults.
class SchedulePage : public QWidget {
    Q_OBJECT

public:
    SchedulePage(const EditorContext& context, unsigned dialogId, QWidget* parent);

    virtual void loadSchedule(const taskdoc::Schedule& schedule) = 0;
    // Writes the page's values into schedule (every field every on entry). False when a value is
    // not valid; the page has told the user and moved the focus.
    virtual bool applySchedule(taskdoc::Schedule& schedule) = 0;
    // The page's time picker; nullptr for the Custom page.
    virtual QTimeEdit* timePicker() const { return nullptr; }

protected:
    QString controlText(unsigned controlId) const;
    QTimeEdit* makeTimePicker();
    // Sets hours and minutes from the time picker.
    void applyTime(taskdoc::Schedule& schedule) const;
    // Opens the value list for a field; true when it ended with Done, and mask (schedule
    // numbering, every when nothing was checked) changed to its choice. A failure beeps.
    bool pickValues(ValueKind kind, std::uint64_t& mask);
    QString selectorText(ValueKind kind, std::uint64_t mask) const;

    const EditorContext& m_context;
    unsigned m_dialogId;
    QTimeEdit* m_time = nullptr;
};

// Once: a date and a time. Until a date is chosen (typed, picked, or loaded from the schedule),
// the page proposes the next day on which its time is still ahead: today while it is, else
// tomorrow, following the time picker.
class OncePage : public SchedulePage {
    Q_OBJECT

public:
    OncePage(const EditorContext& context, QWidget* parent);
    void loadSchedule(const taskdoc::Schedule& schedule) override;
    bool applySchedule(taskdoc::Schedule& schedule) override;
    QTimeEdit* timePicker() const override { return m_time; }
    QDateEdit& datePicker() const { return *m_date; }

private:
    void proposeDate();

    QDateEdit* m_date;
    bool m_dateChosen = false;
    // Set while the page itself moves the date, which chooses nothing.
    bool m_proposing = false;
};

// Daily, Weekdays and Weekends: a time, on fixed days of the week.
class TimePage : public SchedulePage {
    Q_OBJECT

public:
    TimePage(const EditorContext& context, std::uint32_t daysOfWeek, QWidget* parent);
    void loadSchedule(const taskdoc::Schedule&) override {}
    bool applySchedule(taskdoc::Schedule& schedule) override;
    QTimeEdit* timePicker() const override { return m_time; }

private:
    std::uint32_t m_daysOfWeek;
};

// Weekly: a time and a box per day, in the order of the locale's week.
class WeeklyPage : public SchedulePage {
    Q_OBJECT

public:
    WeeklyPage(const EditorContext& context, QWidget* parent);
    void loadSchedule(const taskdoc::Schedule& schedule) override;
    bool applySchedule(taskdoc::Schedule& schedule) override;
    QTimeEdit* timePicker() const override { return m_time; }
    // Box k is the k-th day of the locale's week.
    QCheckBox& dayBox(int k) const { return *m_boxes.at(static_cast<std::size_t>(k)); }

private:
    // The schedule day (Sunday = 0) of box k.
    int scheduleDay(int k) const { return (m_firstDay + k) % 7; }

    int m_firstDay;
    std::array<QCheckBox*, 7> m_boxes{};
};

// Monthly: a time, days of the month and days of the week.
class MonthlyPage : public SchedulePage {
    Q_OBJECT

public:
    MonthlyPage(const EditorContext& context, QWidget* parent);
    void loadSchedule(const taskdoc::Schedule& schedule) override;
    bool applySchedule(taskdoc::Schedule& schedule) override;
    QTimeEdit* timePicker() const override { return m_time; }
    SelectorLabel& daysSelector() const { return *m_daysLabel; }
    SelectorLabel& daysOfWeekSelector() const { return *m_daysOfWeekLabel; }

private:
    void refresh();

    std::uint64_t m_days = taskdoc::kAllDays;
    std::uint64_t m_daysOfWeek = taskdoc::kAllDaysOfWeek;
    SelectorLabel* m_daysLabel;
    SelectorLabel* m_daysOfWeekLabel;
};

// Custom: every field on its own.
class CustomPage : public SchedulePage {
    Q_OBJECT

public:
    CustomPage(const EditorContext& context, QWidget* parent);
    void loadSchedule(const taskdoc::Schedule& schedule) override;
    bool applySchedule(taskdoc::Schedule& schedule) override;
    SelectorLabel& selector(ValueKind kind) const;
    QLineEdit& yearsField() const { return *m_years; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    // In the order of ValueKind, schedule numbering.
    std::array<std::uint64_t, 5> m_masks;
    std::array<SelectorLabel*, 5> m_labels{};
    QLineEdit* m_years;
};

}  // namespace bravik::console
