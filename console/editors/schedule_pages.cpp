// schedule_pages.cpp - the pages of the schedule editor.
#include "console/editors/schedule_pages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "common/locale.h"
#include "console/editors/editor_dialog.h"
#include "console/editors/selector_label.h"
#include "console/editors/value_select_dialog.h"
#include "editing/task_commit.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/occurrence.h"
#include "taskdoc/task.h"
#include "ui/guarded.h"
#include "ui/message_boxes.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;
using taskdoc::Schedule;

namespace {

// Gives the slot of a field in the arrays of CustomPage, which are therefore tied to the order of
// ValueKind.
constexpr std::size_t indexOf(ValueKind kind) {
    return static_cast<std::size_t>(kind);
}

// Oldest and newest dates the calendar of the occurrence search accepts.
const QDate kFirstDate(1400, 1, 1);
const QDate kLastDate(9999, 12, 31);

}  // namespace

// Creates the layout here so that the constructors of the derived pages can add their controls
// through layout() from their first line.
SchedulePage::SchedulePage(const EditorContext& context, unsigned dialogId, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogId(dialogId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// A dialog or control that the resources do not have gives an empty text, so the page is still
// built, with a blank label.
QString SchedulePage::controlText(unsigned controlId) const {
    const resources::Dialog* dialog = m_context.strings.dialog(m_dialogId);
    const std::string* text = dialog ? dialog->controlText(controlId) : nullptr;
    return text ? ui::toQString(*text) : QString();
}

// Adds the label and the picker at the current end of the layout, so the place of this call in a
// constructor decides where the time appears. It starts at the current time, which switchPage may
// replace with that of the edited schedule.
QTimeEdit* SchedulePage::makeTimePicker() {
    layout()->addWidget(makeLabel(controlText(kTimeLabel), this));
    const taskdoc::CalendarTime now = taskdoc::toCalendarTime(currentTime(m_context));
    m_time = new QTimeEdit(QTime(now.hour, now.minute), this);
    layout()->addWidget(m_time);
    return m_time;
}

// Needs the picker, so only pages that called makeTimePicker may use it. An invalid time leaves
// the hours and minutes of the schedule untouched.
void SchedulePage::applyTime(Schedule& schedule) const {
    const QTime time = m_time->time();
    if (time.isValid()) {
        setTime(schedule, {time.hour(), time.minute()});
    }
}

// The value list shows "every" as nothing checked, so a full mask goes in as 0, and a selection of
// 0 comes back as the full mask. A field is thus never left without values. Cancel leaves mask
// alone.
bool SchedulePage::pickValues(ValueKind kind, std::uint64_t& mask) {
    return ui::beepOnFailure([&] {
        const std::uint64_t every = everyValueMask(kind);
        std::uint64_t initial = mask == every ? 0 : mask;
        // The list numbers the days of the week from Monday, the schedule from Sunday. This
        // conversion and the one after the dialog belong together; dropping either would shift the
        // chosen days.
        if (kind == ValueKind::DaysOfWeek) {
            initial = mondayFirstMask(static_cast<std::uint32_t>(initial));
        }
        ValueSelectDialog dialog(this, m_context, kind, initial);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        std::uint64_t chosen = dialog.selection();
        if (kind == ValueKind::DaysOfWeek) {
            chosen = scheduleDaysMask(chosen);
        }
        mask = chosen == 0 ? every : chosen;
    });
}

QString SchedulePage::selectorText(ValueKind kind, std::uint64_t mask) const {
    return ui::toQString(valueSelectorText(kind, mask, m_context.strings, m_context.locales));
}

OncePage::OncePage(const EditorContext& context, QWidget* parent)
    : SchedulePage(context, kOncePage, parent) {
    layout()->addWidget(makeLabel(controlText(kDateLabel), this));
    m_date = new QDateEdit(this);
    m_date->setDateRange(kFirstDate, kLastDate);
    // The locale's short date, with the whole year, as the list writes a date.
    QString format =
        QLocale(ui::toQString(context.locales.userLocale)).dateFormat(QLocale::ShortFormat);
    // Only a two-digit year is widened: M/d/yy becomes M/d/yyyy. A format such as dd.MM.yyyy is
    // skipped, because both of its "yy" pairs would be replaced, giving eight letters.
    if (!format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    m_date->setDisplayFormat(format);
    m_date->setCalendarPopup(true);
    layout()->addWidget(m_date);
    makeTimePicker();
    proposeDate();
    // The signal is the same whether the user or the page moves the date; m_proposing tells the
    // two apart.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (!m_proposing) {
            m_dateChosen = true;
        }
    });
    // A failure leaves the date as it was: Done still asks about a time that has passed.
    connect(m_time, &QTimeEdit::timeChanged, this,
            [this] { ui::beepOnFailure([this] { proposeDate(); }); });
}

// Finds the date by asking for the next occurrence of a daily schedule at the picker's time. At
// 10:00 on 31 March, a time of 14:00 proposes 31 March and a time of 09:00 proposes 1 April. Does
// nothing once a date is chosen.
void OncePage::proposeDate() {
    const QTime time = m_time->time();
    if (m_dateChosen || !time.isValid()) {
        return;
    }
    Schedule daily;
    setTime(daily, {time.hour(), time.minute()});
    const taskdoc::CalendarTime next =
        taskdoc::toCalendarTime(taskdoc::nextOccurrence(daily, currentTime(m_context)));
    // setDate sends dateChanged before it returns, so the flag has to be set only around this
    // call. Without it the first proposal would count as a choice and the date would stop
    // following the time.
    m_proposing = true;
    m_date->setDate(QDate(next.year, next.month, next.day));
    m_proposing = false;
}

// With no single date in the schedule, or one that does not exist such as 31 February, the
// proposed date stays and keeps following the time.
void OncePage::loadSchedule(const Schedule& schedule) {
    if (const std::optional<CalendarDate> date = pickerDate(schedule)) {
        const QDate picked(date->year, date->month, date->day);
        if (picked.isValid()) {
            m_date->setDate(picked);
            // Also when it is the date proposed, which moves no date and so sends no signal.
            m_dateChosen = true;
        }
    }
}

// A date that has passed is accepted here; ScheduleEditor asks about it before it closes.
bool OncePage::applySchedule(Schedule& schedule) {
    applyTime(schedule);
    const QDate date = m_date->date();
    setDate(schedule, {date.year(), date.month(), date.day()});
    return true;
}

// All presets with fixed days use the texts of the Daily page. The page has nothing to load: the
// days come from the constructor and the time is set by switchPage.
TimePage::TimePage(const EditorContext& context, std::uint32_t daysOfWeek, QWidget* parent)
    : SchedulePage(context, kDailyPage, parent), m_daysOfWeek(daysOfWeek) {
    makeTimePicker();
}

bool TimePage::applySchedule(Schedule& schedule) {
    schedule.setDaysOfWeek(m_daysOfWeek);
    applyTime(schedule);
    return true;
}

// Both the order and the names of the days follow the interface locale. If its week starts on
// Monday (1), box 0 is day 1 and box 6 is (1 + 6) % 7 = 0, Sunday. All boxes start unchecked
// unless a schedule is loaded.
WeeklyPage::WeeklyPage(const EditorContext& context, QWidget* parent)
    : SchedulePage(context, kWeeklyPage, parent),
      m_firstDay(locale::firstDayOfWeek(context.locales.interfaceLocale)) {
    makeTimePicker();
    for (int k = 0; k < 7; ++k) {
        m_boxes[static_cast<std::size_t>(k)] =
            new QCheckBox(ui::toQString(locale::dayName(context.locales.interfaceLocale,
                                                        scheduleDay(k), locale::NameForm::Full)),
                          this);
        layout()->addWidget(m_boxes[static_cast<std::size_t>(k)]);
    }
}

void WeeklyPage::loadSchedule(const Schedule& schedule) {
    for (int k = 0; k < 7; ++k) {
        dayBox(k).setChecked((schedule.daysOfWeek() >> scheduleDay(k)) & 1);
    }
}

// Turns box positions back into schedule days. With a week that starts on Monday, checking boxes 0
// and 2 sets bits 1 and 3, so days is 2 + 8 = 10.
bool WeeklyPage::applySchedule(Schedule& schedule) {
    std::uint32_t days = 0;
    for (int k = 0; k < 7; ++k) {
        if (dayBox(k).isChecked()) {
            days |= 1u << scheduleDay(k);
        }
    }
    // Refused before anything is written, so the schedule never receives an empty set of days.
    if (days == 0) {
        ui::showWarning(this, m_context.strings.string(kWarning),
                        m_context.strings.string(kNoDayOfWeek));
        dayBox(0).setFocus();
        return false;
    }
    schedule.setDaysOfWeek(days);
    applyTime(schedule);
    return true;
}

MonthlyPage::MonthlyPage(const EditorContext& context, QWidget* parent)
    : SchedulePage(context, kMonthlyPage, parent) {
    makeTimePicker();
    layout()->addWidget(makeLabel(controlText(kDaysLabel), this));
    m_daysLabel = new SelectorLabel(QString(), this);
    layout()->addWidget(m_daysLabel);
    layout()->addWidget(makeLabel(controlText(kDaysOfWeekLabel), this));
    m_daysOfWeekLabel = new SelectorLabel(QString(), this);
    layout()->addWidget(m_daysOfWeekLabel);
    // pickValues changes m_days in place; refresh then brings the label into line with it.
    connect(m_daysLabel, &SelectorLabel::picked, this, [this] {
        if (pickValues(ValueKind::Days, m_days)) {
            refresh();
        }
    });
    connect(m_daysOfWeekLabel, &SelectorLabel::picked, this, [this] {
        if (pickValues(ValueKind::DaysOfWeek, m_daysOfWeek)) {
            refresh();
        }
    });
    // The selectors were made without text, and refresh writes to both, so it can run only after
    // both exist.
    refresh();
}

void MonthlyPage::refresh() {
    m_daysLabel->setText(selectorText(ValueKind::Days, m_days));
    m_daysOfWeekLabel->setText(selectorText(ValueKind::DaysOfWeek, m_daysOfWeek));
}

void MonthlyPage::loadSchedule(const Schedule& schedule) {
    m_days = schedule.days();
    m_daysOfWeek = schedule.daysOfWeek();
    refresh();
}

// The masks are kept in 64 bits because pickValues serves all fields, and minutes need 60 of them.
// Days of the month and of the week fit in 32, so the casts lose nothing.
bool MonthlyPage::applySchedule(Schedule& schedule) {
    schedule.setDays(static_cast<std::uint32_t>(m_days));
    schedule.setDaysOfWeek(static_cast<std::uint32_t>(m_daysOfWeek));
    applyTime(schedule);
    return true;
}

CustomPage::CustomPage(const EditorContext& context, QWidget* parent)
    : SchedulePage(context, kCustomPage, parent),
      m_masks{taskdoc::kAllMinutes, taskdoc::kAllHours, taskdoc::kAllDaysOfWeek, taskdoc::kAllDays,
              taskdoc::kAllMonths} {
    const struct {
        ValueKind kind;
        unsigned label;
    } kFields[] = {
        {ValueKind::Minutes, kMinutesLabel},       {ValueKind::Hours, kHoursLabel},
        {ValueKind::DaysOfWeek, kDaysOfWeekLabel}, {ValueKind::Days, kDaysLabel},
        {ValueKind::Months, kMonthsLabel},
    };
    // Each selector is stored by its kind and not by its position in kFields, so the order on the
    // page can change without mixing up labels and masks.
    for (const auto& field : kFields) {
        layout()->addWidget(makeLabel(controlText(field.label), this));
        auto* selector = new SelectorLabel(QString(), this);
        m_labels[indexOf(field.kind)] = selector;
        layout()->addWidget(selector);
        const ValueKind kind = field.kind;
        // kind is captured by value, because field is gone by the time the selector is used.
        connect(selector, &SelectorLabel::picked, this, [this, kind] {
            if (pickValues(kind, m_masks[indexOf(kind)])) {
                refresh();
            }
        });
    }
    layout()->addWidget(makeLabel(controlText(kYearsLabel), this));
    m_years = new QLineEdit(ui::toQString(context.strings.string(kEveryYear)), this);
    // The text for every year stands in the field as ordinary text; the event filter takes it away
    // and puts it back as the focus moves.
    m_years->installEventFilter(this);
    layout()->addWidget(m_years);
    refresh();
}

SelectorLabel& CustomPage::selector(ValueKind kind) const {
    return *m_labels[indexOf(kind)];
}

// Leaves the years alone, so picking values for another field does not overwrite what the user has
// typed there.
void CustomPage::refresh() {
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setText(selectorText(static_cast<ValueKind>(i), m_masks[i]));
    }
}

// The values must be listed in the order of ValueKind, since refresh and applySchedule look them
// up by kind. A schedule without years keeps the text for every year that the constructor put in.
void CustomPage::loadSchedule(const Schedule& schedule) {
    m_masks = {schedule.minutes(), schedule.hours(), schedule.daysOfWeek(), schedule.days(),
               schedule.months()};
    refresh();
    if (!schedule.years().empty()) {
        m_years->setText(ui::toQString(yearsText(schedule.years())));
    }
}

// The masks are written before the years are checked, so after a return of false the schedule is
// partly filled. ScheduleEditor::finish then drops it.
bool CustomPage::applySchedule(Schedule& schedule) {
    schedule.setMinutes(m_masks[indexOf(ValueKind::Minutes)]);
    schedule.setHours(static_cast<std::uint32_t>(m_masks[indexOf(ValueKind::Hours)]));
    schedule.setDaysOfWeek(static_cast<std::uint32_t>(m_masks[indexOf(ValueKind::DaysOfWeek)]));
    schedule.setDays(static_cast<std::uint32_t>(m_masks[indexOf(ValueKind::Days)]));
    schedule.setMonths(static_cast<std::uint32_t>(m_masks[indexOf(ValueKind::Months)]));

    const std::string text = editing::trimSpaces(ui::fromQString(m_years->text()));
    // Nothing needs to be written for every year, as the schedule arrives with no limit on its
    // years.
    if (text.empty() || text == m_context.strings.string(kEveryYear)) {
        return true;
    }
    // Only a format error is treated as the user's mistake. Other exceptions go on to
    // ScheduleEditor::command, which reports them and keeps the editor open.
    try {
        taskdoc::YearRanges years;
        taskdoc::parseYears(text, years);
        schedule.setYears(years);
    } catch (const taskdoc::Task::InvalidFormatException&) {
        ui::showMessage({this, m_context.strings.string(kWarning),
                         m_context.strings.string(kBadYears), ui::MessageIcon::Error,
                         ui::MessageButtons::Ok});
        m_years->setFocus();
        return false;
    }
    return true;
}

// Clears the field on entry only if it holds exactly the text for every year, so typed years
// survive a return to it. Leaving it blank restores that text. The event is passed on in either
// case, because the line edit needs it for its own focus handling.
bool CustomPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_years) {
        const QString every = ui::toQString(m_context.strings.string(kEveryYear));
        if (event->type() == QEvent::FocusIn && m_years->text() == every) {
            m_years->clear();
        } else if (event->type() == QEvent::FocusOut && m_years->text().trimmed().isEmpty()) {
            m_years->setText(every);
        }
    }
    return SchedulePage::eventFilter(watched, event);
}

}  // namespace bravik::console
