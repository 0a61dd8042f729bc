// schedule_editor.cpp - the editor of one schedule, through presets.
#include "console/editors/schedule_editor.h"

#include <QComboBox>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cerrno>
#include <optional>
#include <string>

#include "common/faults.h"
#include "common/locale.h"
#include "common/message_format.h"
#include "console/editors/schedule_pages.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/occurrence.h"
#include "ui/text_conversion.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;
using taskdoc::Schedule;

namespace {

// The preset names in the order of the list.
constexpr unsigned kPresetNames[kPresetCount] = {kPresetOnce,     kPresetDaily,  kPresetWeekdays,
                                                 kPresetWeekends, kPresetWeekly, kPresetMonthly,
                                                 kPresetCustom};

}  // namespace

// Takes Qt's pattern for the user's locale, evens out its spaces and then has the seconds removed.
// The constructor stores the result in m_timeFormat, which switchPage gives to the time picker of
// every page it creates.
QString ScheduleEditor::pickerTimeFormat(const std::string& userLocale) {
    QString format = QLocale(ui::toQString(userLocale)).timeFormat(QLocale::ShortFormat);
    // CLDR puts a narrow no-break space before AM/PM; we write a plain space, as the list does.
    format.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return ui::toQString(timeFormatWithoutSeconds(ui::fromQString(format)));
}

// Failures in the body are caught rather than thrown, so the caller gets a constructed dialog that
// closes with Cancel and whose result() is still the schedule passed in.
ScheduleEditor::ScheduleEditor(QWidget* parent, const EditorContext& context,
                               const Schedule& schedule)
    : EditorDialog(parent, context.strings, kScheduleEditorDialog, kScheduleEditorMenu),
      m_context(context),
      m_result(schedule),
      m_presets(new QComboBox(form())),
      m_pageArea(new QVBoxLayout()) {
    auto* layout = new QVBoxLayout(form());
    layout->addWidget(m_presets);
    layout->addLayout(m_pageArea);
    layout->addStretch(1);
    try {
        // Must be set before the first switchPage, which formats the new page's picker with it.
        m_timeFormat = pickerTimeFormat(context.locales.userLocale);
        for (const unsigned name : kPresetNames) {
            m_presets->addItem(text(name));
        }
        // The value of a Preset serves as the row in the list and as the slot in m_pages, so
        // kPresetNames has to keep the order of the enum.
        const Preset recognised = recognisePreset(schedule);
        m_presets->setCurrentIndex(static_cast<int>(recognised));
        // Called directly because the signal is connected only further down. The signal would not
        // be enough anyway: the first addItem already makes row 0 current, so choosing row 0 again
        // changes nothing and sends nothing.
        switchPage(static_cast<int>(recognised));
        if (m_current) {
            m_current->loadSchedule(schedule);
        }
        // Exceptions are stopped inside the handler, since Qt does not support letting them pass
        // through a signal.
        connect(m_presets, &QComboBox::currentIndexChanged, this, [this](int index) {
            try {
                switchPage(index);
            } catch (...) {
                showFailure(this, kCantDisplaySchedule);
                closeWithCancel();
            }
        });
        setLabelFont(this);
        m_presets->setFocus();
    } catch (...) {
        showFailure(parent, kCantDisplaySchedule);
        closeWithCancel();
    }
}

ScheduleEditor::~ScheduleEditor() = default;

Preset ScheduleEditor::preset() const {
    return static_cast<Preset>(m_presets->currentIndex());
}

void ScheduleEditor::selectPreset(Preset preset) {
    m_presets->setCurrentIndex(static_cast<int>(preset));
}

// Daily, Weekdays and Weekends share one page class and differ only in the mask of days. The form
// is the parent of each page and deletes it; m_pages merely points to them. A new preset needs a
// case here, because switchPage uses the result at once.
SchedulePage* ScheduleEditor::createPage(Preset preset) {
    switch (preset) {
        case Preset::Once:
            return new OncePage(m_context, form());
        case Preset::Daily:
            return new TimePage(m_context, taskdoc::kAllDaysOfWeek, form());
        case Preset::Weekdays:
            return new TimePage(m_context, kWeekdaysMask, form());
        case Preset::Weekends:
            return new TimePage(m_context, kWeekendsMask, form());
        case Preset::Weekly:
            return new WeeklyPage(m_context, form());
        case Preset::Monthly:
            return new MonthlyPage(m_context, form());
        case Preset::Custom:
            return new CustomPage(m_context, form());
    }
    return nullptr;
}

// Creates a page on its first showing and keeps it hidden afterwards, so values entered on it are
// still there when the user comes back to its preset. An index of -1, which a combo box sends when
// nothing is current, is ignored.
void ScheduleEditor::switchPage(int index) {
    if (index < 0 || index >= kPresetCount) {
        return;
    }
    // A reference to the slot, so that assigning the new page below also stores it for the next
    // visit.
    SchedulePage*& page = m_pages[static_cast<std::size_t>(index)];
    if (page && page == m_current) {
        return;
    }
    if (!page) {
        page = createPage(static_cast<Preset>(index));
        if (QTimeEdit* picker = page->timePicker()) {
            picker->setDisplayFormat(m_timeFormat);
            // m_result is still the schedule being edited, so a new page starts at that schedule's
            // time and not at one changed on another page. With a schedule at 08:00 moved to 09:00
            // on the Daily page, a first visit to Weekly shows 08:00. Without a single time to
            // show, the picker keeps the current time it was made with.
            if (const std::optional<TimeOfDay> time = pickerTime(m_result)) {
                picker->setTime(QTime(time->hour, time->minute));
            }
        }
        setLabelFont(page);
        page->hide();
        m_pageArea->addWidget(page);
    }
    // The old page is hidden before the new one is shown, so the two never take up room in the
    // layout together.
    if (m_current) {
        m_current->hide();
    }
    m_current = page;
    m_current->show();
    resetScrollPosition();
    fitDialogLayout(form());
    fitDialogLayout(m_current);
}

void ScheduleEditor::command(unsigned id) {
    if (id == kDoneCommand) {
        try {
            finish();
        } catch (...) {
            showFailure(this, kCantUpdateSchedule);
        }
        return;
    }
    EditorDialog::command(id);
}

// Works on a fresh schedule and replaces m_result only after every check has passed. A refused
// Done therefore leaves result() as it was and the editor open.
void ScheduleEditor::finish() {
    if (!m_current) {
        return;
    }
    Schedule schedule;
    if (!m_current->applySchedule(schedule)) {
        return;
    }
    // Such a schedule would never fire: no date and time match it (31 February, or a single
    // date on a weekday it is not).
    if (neverOccurs(schedule)) {
        warn(text(kNoOccurrence));
        return;
    }
    // Asked last, so the user is questioned only about a schedule that is valid and does occur on
    // some date.
    if (!keepWithoutTimeAhead(schedule)) {
        return;
    }
    m_result = schedule;
    accept();
}

bool ScheduleEditor::keepWithoutTimeAhead(const Schedule& schedule) {
    // A Once date that has passed or a year range that has ended: listed like any other entry,
    // it would never start again. It may still be meant (kept for its settings), so ask.
    const taskdoc::TimeValue now = currentTime(m_context);
    // For a Once schedule of 1 March 2024 at 09:00, edited on 5 March 2024, there is no next
    // occurrence, and the previous one, 1 March at 09:00, is the time named in the question.
    if (taskdoc::nextOccurrence(schedule, now) != taskdoc::kNever) {
        return true;
    }
    const taskdoc::TimeValue last = taskdoc::previousOccurrence(schedule, now);
    if (last == taskdoc::kNever) {
        return true;  // it never occurs at all, which Done has refused already
    }
    const taskdoc::CalendarTime time = taskdoc::toCalendarTime(last);
    const std::string& userLocale = m_context.locales.userLocale;
    const std::string date = locale::shortDate(userLocale, time.year, time.month, time.day);
    const std::string clock = locale::shortTime(userLocale, time.hour, time.minute);
    // ICU gives an empty text for a locale it cannot serve.
    if (date.empty() || clock.empty()) {
        // This fault and the one below pass through finish to command, which reports that the
        // schedule can't be updated and keeps the editor open.
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    const std::optional<std::string> message =
        resources::formatMessage(strings().string(kNoTimeAhead), {date, clock});
    if (!message) {
        throw faults::W32Fault::fromSystemError(EINVAL);
    }
    return askWithWarningIcon(ui::toQString(*message));
}

}  // namespace bravik::console
