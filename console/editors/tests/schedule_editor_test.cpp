// schedule_editor_test.cpp - the schedule editor's pages, the value list and the schedule list.
#include "console/editors/schedule_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <optional>

#include "console/editors/schedule_pages.h"
#include "console/editors/schedule_select_dialog.h"
#include "console/editors/selector_label.h"
#include "console/editors/tests/editor_test_fixture.h"
#include "console/editors/value_select_dialog.h"
#include "resources/bravikmc_ids.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/schedule.h"
#include "testsupport/schedule_text.h"

namespace bravik::console {
namespace {

using testsupport::scheduleOf;

// Adds nothing to the base but the suite's name. The clock stands at 6:45 on 15 December 2026
// until a test replaces context.now, and the dates in the tests are chosen around it.
class ScheduleEditorTest : public testing::EditorTest {};

TEST_F(ScheduleEditorTest, EachPresetOpensItsPageAndDoneGivesTheScheduleBack) {
    // The preset follows from which fields are set and how many values they hold. Weekdays 1-5 and
    // 0,6 have pages of their own, and other sets of weekdays open Weekly. A second minute, a
    // range of hours or a range of years fits no simple page and opens Custom, as does a schedule
    // with no fields.
    const struct {
        const char* schedule;
        Preset preset;
    } kCases[] = {
        {"minutes=30 hours=7", Preset::Daily},
        {"minutes=30 hours=7 daysOfWeek=1-5", Preset::Weekdays},
        {"minutes=0 hours=9 daysOfWeek=0,6", Preset::Weekends},
        {"minutes=0 hours=9 daysOfWeek=1,3", Preset::Weekly},
        {"minutes=0 hours=9 daysOfWeek=0", Preset::Weekly},
        {"minutes=0 hours=9 days=1,15", Preset::Monthly},
        {"minutes=0 hours=9 days=1 daysOfWeek=1", Preset::Monthly},
        {"minutes=0 hours=10 days=1 months=5 years=2029", Preset::Once},
        {"minutes=0 hours=9 days=1,15 months=1,6", Preset::Custom},
        {"minutes=0 hours=10 days=1 months=5 years=2029-2030", Preset::Custom},
        {"minutes=0,30 hours=7 daysOfWeek=2", Preset::Custom},
        {"", Preset::Custom},
        {"minutes=5 hours=1-3 years=2032,2028-2030", Preset::Custom},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.schedule);
        const taskdoc::Schedule schedule = scheduleOf(c.schedule);
        ScheduleEditor editor(nullptr, context, schedule);
        editor.show();
        EXPECT_EQ(editor.preset(), c.preset);
        // The array lists the names in the order of the Preset values, since the preset is its
        // index. A change to the order of the enum has to be made here too.
        EXPECT_EQ(
            editor.presetList().currentText().toStdString(),
            m_strings.module().string(std::array{
                resources::ids::bravikmc::kPresetOnce, resources::ids::bravikmc::kPresetDaily,
                resources::ids::bravikmc::kPresetWeekdays,
                resources::ids::bravikmc::kPresetWeekends, resources::ids::bravikmc::kPresetWeekly,
                resources::ids::bravikmc::kPresetMonthly,
                resources::ids::bravikmc::kPresetCustom}[static_cast<std::size_t>(c.preset)]));
        // Nothing was edited, so Done must return an equal schedule: loading a page and reading it
        // back may not lose or add a field.
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(editor.result(), schedule);
        // ScheduleEditor has a result() of its own that returns the schedule, so the dialog's code
        // needs the qualified name.
        EXPECT_EQ(editor.QDialog::result(), QDialog::Accepted);
    }
    // No case asks a question. The Once case lies in 2029, ahead of the fixture's clock.
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(ScheduleEditorTest, PagesBuildTheirSchedulesFromTheirControls) {
    const taskdoc::Schedule start = scheduleOf("minutes=30 hours=7");
    const struct {
        Preset preset;
        const char* expected;
    } kCases[] = {
        {Preset::Daily, "minutes=15 hours=21"},
        {Preset::Weekdays, "minutes=15 hours=21 daysOfWeek=1-5"},
        {Preset::Weekends, "minutes=15 hours=21 daysOfWeek=0,6"},
        // A page made by switching shows its own defaults: no day of the month chosen.
        {Preset::Monthly, "minutes=15 hours=21"},
        {Preset::Once, "minutes=15 hours=21 days=24 months=12 years=2030"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        ScheduleEditor editor(nullptr, context, start);
        editor.show();
        // Switching builds the page for the preset, which takes over 7:30 from the schedule but
        // not its other choices.
        editor.selectPreset(c.preset);
        // The pickers of a page start at the time of the schedule being edited.
        EXPECT_EQ(editor.currentPage()->timePicker()->time(), QTime(7, 30));
        // The new time differs from the initial one in both hour and minute, so a page that
        // returned the old schedule would fail.
        editor.currentPage()->timePicker()->setTime(QTime(21, 15));
        // Only the Once page has a date. It is set here so that the result does not depend on the
        // date the page proposes from the clock.
        if (auto* once = dynamic_cast<OncePage*>(editor.currentPage())) {
            once->datePicker().setDate(QDate(2030, 12, 24));
        }
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(editor.result(), scheduleOf(c.expected));
    }
}

TEST_F(ScheduleEditorTest, TimePickerShowsNoSeconds) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=30 hours=7"));
    const QString format = editor.currentPage()->timePicker()->displayFormat();
    // One search for the letter covers both "s" and "ss" in the format.
    EXPECT_FALSE(format.contains('s')) << format.toStdString();
    EXPECT_EQ(editor.currentPage()->timePicker()->text(), "7:30 AM");
    // The format can be asked for a locale without an editor; German gives a 24-hour time with a
    // leading zero and no AM or PM.
    EXPECT_EQ(ScheduleEditor::pickerTimeFormat("de_DE"), "HH:mm");
}

TEST_F(ScheduleEditorTest, WeeklyBoxesFollowTheWeekAndOneIsNeeded) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0 hours=9 daysOfWeek=1,3"));
    editor.show();
    // The cast to a reference throws if another page is open, so no null check follows.
    auto& weekly = dynamic_cast<WeeklyPage&>(*editor.currentPage());
    // The US week starts on Sunday.
    EXPECT_EQ(weekly.dayBox(0).text(), "Sunday");
    // A box's index is its place in the displayed week, not the day's number. In the US week the
    // two agree: box 1 is Monday and box 3 Wednesday.
    EXPECT_FALSE(weekly.dayBox(0).isChecked());
    EXPECT_TRUE(weekly.dayBox(1).isChecked());
    EXPECT_TRUE(weekly.dayBox(3).isChecked());
    weekly.dayBox(1).setChecked(false);
    weekly.dayBox(3).setChecked(false);
    // With no day checked, Done shows the message and leaves the editor open, so the page can be
    // corrected and Done run again.
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Please, specify at least one day of week."}));
    EXPECT_TRUE(editor.isVisible());
    weekly.dayBox(6).setChecked(true);
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), scheduleOf("minutes=0 hours=9 daysOfWeek=6"));

    // The locale decides the order and names of the days, while the strings of the fixture stay
    // English. It has to be changed before the next editor is made.
    context.locales.interfaceLocale = "de_DE";
    ScheduleEditor german(nullptr, context, scheduleOf("minutes=0 hours=9 daysOfWeek=1"));
    auto& woche = dynamic_cast<WeeklyPage&>(*german.currentPage());
    EXPECT_EQ(woche.dayBox(0).text(), "Montag");
    // Day number 1 is Monday, now at box 0; Sunday, number 0, has moved to box 6. Reading the
    // index as a day number would shift the schedule by a day.
    EXPECT_TRUE(woche.dayBox(0).isChecked());
    EXPECT_EQ(woche.dayBox(6).text(), "Sonntag");
}

TEST_F(ScheduleEditorTest, CustomYearsAreCheckedAndTheFieldShowsEveryYearWhenEmpty) {
    // Two minutes cannot be held by a time picker, which is what opens the Custom page here.
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0,30 hours=8"));
    editor.show();
    auto& custom = dynamic_cast<CustomPage&>(*editor.currentPage());
    QLineEdit& years = custom.yearsField();
    // The phrase is real text in the field and stands for a schedule with no years.
    EXPECT_EQ(years.text(), "every year");
    EXPECT_EQ(custom.selector(ValueKind::Minutes).text(), "0 and 30");
    EXPECT_EQ(custom.selector(ValueKind::Hours).text(), "8 AM");

    years.setText("20x8");
    editor.runCommand(kDoneCommand);
    // Stops the test before shown()[0] is read from an empty list.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "The specified years has an invalid format.");
    EXPECT_EQ(shown()[0].icon, ui::MessageIcon::Error);
    // This asks the editor for its own focus widget, so the check does not need the editor to be
    // the active window.
    EXPECT_EQ(editor.focusWidget(), &years);

    years.setText("2032,2028-2030");
    editor.runCommand(kDoneCommand);
    // The order typed does not matter: "2032,2028-2030" equals the same years written as
    // "2028-2030,2032".
    EXPECT_EQ(editor.result(), scheduleOf("minutes=0,30 hours=8 years=2028-2030,2032"));

    // Focus in clears "every year", focus out of an empty field puts it back.
    ScheduleEditor other(nullptr, context, scheduleOf("minutes=0,30"));
    other.show();
    // Focus events reach only the active window, and the field changes its text on those events.
    QApplication::setActiveWindow(&other);
    auto& page = dynamic_cast<CustomPage&>(*other.currentPage());
    page.yearsField().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page.yearsField().text(), "");
    // Moving the focus to another control is what makes the years field notice that it was left
    // empty.
    other.presetList().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page.yearsField().text(), "every year");
}

TEST_F(ScheduleEditorTest, AFocusedFieldIsScrolledIntoViewAlsoAfterTheYearsWarning) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0,30 hours=8"));
    // The size is small on purpose: the Custom page has to overflow it, or there would be nothing
    // to scroll.
    editor.resize(240, 268);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Focus changes take effect only in an active window, so the test waits for it and stops if it
    // does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    auto& custom = dynamic_cast<CustomPage&>(*editor.currentPage());
    auto* area = editor.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The field's rectangle is mapped to the viewport's coordinates. It has to lie inside
    // completely, so a field that is half visible does not count.
    const auto inView = [&](const QWidget& field) {
        const QRect shown(field.mapTo(area->viewport(), QPoint(0, 0)), field.size());
        return area->viewport()->rect().contains(shown);
    };
    // Without this check the later ones could pass on a page that never had to scroll.
    ASSERT_FALSE(inView(custom.yearsField())) << "the page must be taller than the dialog";

    // Tab from the preset list down to the years field.
    editor.presetList().setFocus();
    // The limit of ten keeps a broken tab order from looping forever; the assertion after the loop
    // then reports it.
    for (int i = 0; i < 10 && QApplication::focusWidget() != &custom.yearsField(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), &custom.yearsField());
    EXPECT_TRUE(inView(custom.yearsField()));

    // Back at the top; the warning of Done puts the focus on the field, which comes into view.
    editor.presetList().setFocus();
    // Moving the focus alone need not scroll back, so the page is set to its top by hand. The last
    // check then proves a new scroll by the warning.
    area->verticalScrollBar()->setValue(0);
    // Setting the text leaves the focus on the preset list, so only the warning can move it to the
    // field.
    custom.yearsField().setText("20x8");
    editor.runCommand(kDoneCommand);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), &custom.yearsField());
    EXPECT_TRUE(inView(custom.yearsField()));
}

TEST_F(ScheduleEditorTest, AScheduleThatNeverOccursIsRefusedByDone) {
    // A date that does not exist, a date on a weekday it is not, a day no month has.
    for (const char* fields : {"minutes=0 hours=8 days=31 months=4 years=2011",
                               "minutes=0 hours=8 days=15 months=12 years=2026 daysOfWeek=1",
                               "minutes=0 hours=8 days=30 months=2"}) {
        // The boxes are shared by all rounds, and each round expects exactly one.
        clearBoxes();
        const taskdoc::Schedule never = scheduleOf(fields);
        ScheduleEditor editor(nullptr, context, never);
        editor.show();
        // The first schedule has the fields of a Once schedule, but a date picker cannot hold 31
        // April, so it opens Custom as well.
        EXPECT_EQ(editor.preset(), Preset::Custom) << fields;
        editor.runCommand(kDoneCommand);
        // This is a refusal with no choice to save, unlike the question about a schedule whose
        // times have all passed.
        EXPECT_EQ(
            boxTexts(),
            (std::vector<std::string>{"The schedule never occurs: no date and time match it."}))
            << fields;
        EXPECT_TRUE(editor.isVisible()) << fields;
        // result() already equals the schedule passed in, so this shows only that Done did not
        // alter it; that the editor is still visible shows the refusal.
        EXPECT_EQ(editor.result(), never) << fields;
    }
}

TEST_F(ScheduleEditorTest, OncePageProposesTheNextDayItsTimeIsAhead) {
    // The page proposes today as long as 6:45:00 is not before the clock. At exactly 6:45:00 today
    // still counts, and one second later it is tomorrow. The last two rows carry the step over the
    // end of a year and into 29 February 2028.
    const struct {
        const char* name;
        taskdoc::TimeValue now;
        const char* date;
    } kCases[] = {
        {"the time is ahead", localTime(2026, 12, 15, 5, 0), "12/15/2026"},
        {"the time has passed", localTime(2026, 12, 15, 19, 48), "12/16/2026"},
        {"the very minute", localTime(2026, 12, 15, 6, 45), "12/15/2026"},
        {"seconds into the minute", localTime(2026, 12, 15, 6, 45, 1), "12/16/2026"},
        {"over the year end", localTime(2026, 12, 31, 22, 0), "1/1/2027"},
        {"over a leap day", localTime(2028, 2, 28, 7, 0), "2/29/2028"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The clock is replaced before the editor is made, since the proposal is worked out from
        // it.
        context.now = [&c] { return c.now; };
        ScheduleEditor editor(nullptr, context, scheduleOf("minutes=45 hours=6"));
        editor.show();
        // The schedule has only a time, so the editor opens on the daily page, and the date comes
        // from this switch.
        editor.selectPreset(Preset::Once);
        auto& once = dynamic_cast<OncePage&>(*editor.currentPage());
        EXPECT_EQ(once.datePicker().text().toStdString(), c.date);
        EXPECT_EQ(once.timePicker()->text().toStdString(), "6:45 AM");
    }
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(ScheduleEditorTest, OncePageDateFollowsTheTimeUntilTheDateIsEdited) {
    // The clock reads 7:48 PM, between 7:30 PM and 9:30 PM, so two steps of the hour carry the
    // time across it.
    context.now = [] { return localTime(2026, 12, 15, 19, 48); };
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=30 hours=21"));
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.selectPreset(Preset::Once);
    auto& once = dynamic_cast<OncePage&>(*editor.currentPage());
    QTimeEdit& time = *once.timePicker();
    QDateEdit& date = once.datePicker();
    // Keys are sent instead of calling setTime, so the time changes as a user changes it. The
    // arrows act on the current section, which is why the hour is selected first.
    const auto stepHours = [&](Qt::Key key, int times) {
        time.setFocus();
        time.setCurrentSection(QDateTimeEdit::HourSection);
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(&time, key);
        }
    };
    // 9:30 PM is still ahead at 7:48 PM, so the proposal is today.
    EXPECT_EQ(date.text().toStdString(), "12/15/2026");
    stepHours(Qt::Key_Down, 2);  // 7:30 PM has passed: tomorrow
    EXPECT_EQ(time.text().toStdString(), "7:30 PM");
    EXPECT_EQ(date.text().toStdString(), "12/16/2026");
    stepHours(Qt::Key_Up, 2);  // 9:30 PM is ahead again: today
    EXPECT_EQ(date.text().toStdString(), "12/15/2026");

    // The user moves the date; from then on the time leaves it alone.
    date.setFocus();
    date.setCurrentSection(QDateTimeEdit::DaySection);
    // Two presses take the day from 15 to 17, a date the page would not propose for either time.
    QTest::keyClick(&date, Qt::Key_Up);
    QTest::keyClick(&date, Qt::Key_Up);
    EXPECT_EQ(date.text().toStdString(), "12/17/2026");
    // Two hours down is 7:30 PM, which has passed, and three up is 10:30 PM, which is ahead. A
    // page that still followed the time would have changed the date on the way.
    stepHours(Qt::Key_Down, 2);
    stepHours(Qt::Key_Up, 3);
    EXPECT_EQ(time.text().toStdString(), "10:30 PM");
    EXPECT_EQ(date.text().toStdString(), "12/17/2026");
    editor.runCommand(kDoneCommand);
    EXPECT_TRUE(boxTexts().empty());
    // The result carries the user's date, 17 December, with the time chosen last.
    EXPECT_EQ(editor.result(), scheduleOf("minutes=30 hours=22 days=17 months=12 years=2026"));

    // A loaded date is the user's too, also when it is the date the page would propose.
    ScheduleEditor loaded(nullptr, context,
                          scheduleOf("minutes=45 hours=6 days=16 months=12 years=2026"));
    loaded.show();
    auto& page = dynamic_cast<OncePage&>(*loaded.currentPage());
    EXPECT_EQ(page.datePicker().date(), QDate(2026, 12, 16));
    // 9 PM is ahead of the clock on the 15th, so a page that still made proposals would go back to
    // 15 December.
    page.timePicker()->setTime(QTime(21, 0));
    EXPECT_EQ(page.datePicker().date(), QDate(2026, 12, 16));
}

// The console's strings with the German satellite, installed while it lives.
class GermanStrings {
public:
    explicit GermanStrings(const testsupport::TempHome& home) : m_folder(home.file("program")) {
        std::filesystem::create_directories(m_folder);
        // The copy's name is the module path given below plus ".0407.mui", which matches the
        // language number passed to loadSatellite.
        std::filesystem::copy_file(BRAVIKMC_GERMAN_SATELLITE, m_folder + "/bravikmc.0407.mui");
        // The module is optional so that it can be built here, after the folder and the satellite
        // exist. It is removed again when this object is destroyed.
        m_module.emplace(resources::bravikmcResources(), m_folder + "/bravikmc");
        // This is an EXPECT because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(m_module->module().loadSatellite(0x0407));
    }
    const resources::ResourceModule& module() { return m_module->module(); }

private:
    std::string m_folder;
    std::optional<resources::ScopedResourceModule> m_module;
};

TEST_F(ScheduleEditorTest, DoneOnAScheduleWithoutATimeAheadAsksWithItsLastTime) {
    GermanStrings german(m_home);
    // The evening of 15 December 2026.
    context.now = [] { return localTime(2026, 12, 15, 19, 48); };
    // The German context shares the fixture's store and settings and takes its clock from
    // context.now, so the clock has to be replaced before this line.
    const EditorContext germanContext{
        german.module(), {"de_DE", "de_DE"}, m_store, m_settings, context.now};
    // The text names the last time that matched. For weekdays in 2019-2025 that is 31 December
    // 2025, a Wednesday, at the later of the two minutes, 07:30. The answer decides whether the
    // schedule is kept or the editor stays open.
    const struct {
        const char* name;
        const EditorContext* context;
        const char* schedule;
        ui::MessageAnswer answer;
        const char* text;
    } kCases[] = {
        {"a Once date earlier today, kept", &context,
         "minutes=45 hours=6 days=15 months=12 years=2026", ui::MessageAnswer::Yes,
         "The schedule has no time from now on: its last time was 12/15/2026 6:45 AM.\n"
         "Would you like to save it anyway?"},
        {"a Once date years ago, back to the editor", &context,
         "minutes=0 hours=10 days=1 months=5 years=2009", ui::MessageAnswer::No,
         "The schedule has no time from now on: its last time was 5/1/2009 10:00 AM.\n"
         "Would you like to save it anyway?"},
        // 29 February 2024 is the last leap day of the range.
        {"an ended year range, German, kept", &germanContext,
         "minutes=0 hours=8 days=29 months=2 years=2020-2025", ui::MessageAnswer::Yes,
         "Der Zeitplan tritt ab jetzt nicht mehr ein: sein letzter Termin war am 29.2.2024 um "
         "08:00.\nMöchten Sie ihn trotzdem speichern?"},
        {"an ended year range, German, back to the editor", &germanContext,
         "minutes=0,30 hours=7 daysOfWeek=1-5 years=2019-2025", ui::MessageAnswer::No,
         "Der Zeitplan tritt ab jetzt nicht mehr ein: sein letzter Termin war am 31.12.2025 um "
         "07:30.\nMöchten Sie ihn trotzdem speichern?"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        clearBoxes();
        const taskdoc::Schedule typed = scheduleOf(c.schedule);
        // The editor starts from a different schedule, 9:00 daily, so result() shows whether the
        // typed one was taken.
        ScheduleEditor editor(nullptr, *c.context, scheduleOf("minutes=0 hours=9"));
        editor.show();
        // Typed on the page that shows it, as the user would.
        if (taskdoc::fieldKinds(typed) == 0x545) {
            editor.selectPreset(Preset::Once);
        } else {
            editor.selectPreset(Preset::Custom);
        }
        // Loading fills only the page's controls; the editor's own result stays 9:00 until Done is
        // accepted.
        editor.currentPage()->loadSchedule(typed);
        // A page without a time picker returns null here and is left as loaded.
        if (QTimeEdit* time = editor.currentPage()->timePicker()) {
            const TimeOfDay typedTime = pickerTime(typed).value();
            time->setTime(QTime(typedTime.hour, typedTime.minute));
        }
        // The answer has to be queued before Done, because the box opens and is answered inside
        // runCommand.
        answer(c.answer);
        editor.runCommand(kDoneCommand);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, c.text);
        EXPECT_EQ(shown()[0].icon, ui::MessageIcon::Warning);
        EXPECT_EQ(shown()[0].buttons, ui::MessageButtons::YesNo);
        if (c.answer == ui::MessageAnswer::Yes) {
            EXPECT_EQ(editor.QDialog::result(), QDialog::Accepted);
            EXPECT_EQ(editor.result(), typed);
        } else {
            EXPECT_TRUE(editor.isVisible());
            // After No the result is still the schedule the editor was opened with, although the
            // page shows the typed one.
            EXPECT_EQ(editor.result(), scheduleOf("minutes=0 hours=9"));
            // Everything stays as typed: Done again asks again about the same schedule.
            answer(ui::MessageAnswer::Yes);
            editor.runCommand(kDoneCommand);
            // The second Done gives the typed schedule, which proves that No did not reset the
            // controls.
            EXPECT_EQ(editor.result(), typed);
        }
    }
}

TEST_F(ScheduleEditorTest, ValueListChoosesTheSetOfAField) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0,30 hours=8"));
    editor.show();
    auto& custom = dynamic_cast<CustomPage&>(*editor.currentPage());

    // All 60 minutes checked and none checked both mean every minute.
    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        // An item's row is its minute in this list, so of the first two only row 0 is checked for
        // the minutes 0 and 30.
        EXPECT_EQ(values.list().item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(values.list().item(1)->checkState(), Qt::Unchecked);
        values.runCommand(resources::ids::bravikmc::kSelectAll);
        values.runCommand(kDoneCommand);
    });
    // The key opens the dialog modally and returns only once it has closed. The action therefore
    // has to be scheduled before the key is sent, or nothing would close the dialog.
    QTest::keyClick(&custom.selector(ValueKind::Minutes), Qt::Key_Return);
    EXPECT_EQ(custom.selector(ValueKind::Minutes).text(), "every minute");

    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        // The field was empty, so no day is checked at first and these two become the whole set.
        values.list().item(0)->setCheckState(Qt::Checked);
        values.list().item(6)->setCheckState(Qt::Checked);
        values.runCommand(kDoneCommand);
    });
    // The Right key opens the list too, not only Return.
    QTest::keyClick(&custom.selector(ValueKind::DaysOfWeek), Qt::Key_Right);
    // The US list starts on Sunday: the first and last items are the weekend.
    EXPECT_EQ(custom.selector(ValueKind::DaysOfWeek).text(), "at weekends");

    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        // The hours held 8. After this command and Done no hour is left, which reads as every
        // hour.
        values.runCommand(resources::ids::bravikmc::kDisable);
        values.runCommand(kDoneCommand);
    });
    QTest::keyClick(&custom.selector(ValueKind::Hours), Qt::Key_Return);
    EXPECT_EQ(custom.selector(ValueKind::Hours).text(), "every hour");

    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        values.list().item(2)->setCheckState(Qt::Checked);
        // March was checked but the dialog is cancelled, so the field stays at every month.
        values.runCommand(kCancelCommand);
    });
    QTest::keyClick(&custom.selector(ValueKind::Months), Qt::Key_Return);
    EXPECT_EQ(custom.selector(ValueKind::Months).text(), "every month");

    editor.runCommand(kDoneCommand);
    // Minutes, hours and months all ended as "every", so they leave no field behind and only the
    // weekend days remain.
    EXPECT_EQ(editor.result(), scheduleOf("daysOfWeek=0,6"));
}

TEST_F(ScheduleEditorTest, ScheduleListAddsDeletesAndSelects) {
    ScheduleList list;
    list.append(scheduleOf("minutes=0 hours=9"));
    list.append(scheduleOf("minutes=0 hours=10"));
    // The dialog works on the caller's list: the additions and deletions below are read from
    // "list" itself.
    ScheduleSelectDialog select(nullptr, context, list);
    select.show();
    EXPECT_EQ(select.view().item(1)->text(), "10:00 AM");
    EXPECT_EQ(select.view().currentRow(), 0);

    // Adding opens a schedule editor modally, so its Done has to be scheduled before the command
    // runs.
    whenModal<ScheduleEditor>([](ScheduleEditor& editor) { editor.runCommand(kDoneCommand); });
    select.runCommand(resources::ids::bravikmc::kAddSchedule);
    ASSERT_EQ(list.size(), 3u);
    // Done was run without any edit, so this is what a new schedule starts with: 8:00 every day.
    EXPECT_EQ(list.at(2), scheduleOf("minutes=0 hours=8"));
    // The added schedule goes to the end and becomes the current row.
    EXPECT_EQ(select.view().currentRow(), 2);

    select.runCommand(resources::ids::bravikmc::kDelete);  // the last: the new last is selected
    EXPECT_EQ(select.view().currentRow(), 1);
    select.runCommand(resources::ids::bravikmc::kDelete);
    // The third deletion takes the last schedule, so the list ends up empty.
    select.runCommand(resources::ids::bravikmc::kDelete);
    EXPECT_TRUE(list.empty());
    // The change is reported separately from the dialog's code: closing below counts as rejected,
    // yet the list has been altered and a caller has to ask for it here.
    EXPECT_TRUE(select.changed());
    // With an empty list Done has nothing to choose, so the dialog closes as rejected and chosen()
    // holds no value.
    select.runCommand(kDoneCommand);
    EXPECT_EQ(select.QDialog::result(), QDialog::Rejected);
    EXPECT_FALSE(select.chosen());
}

}  // namespace
}  // namespace bravik::console
