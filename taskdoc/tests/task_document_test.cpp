// task_document_test.cpp - loading, validating, editing and saving task documents.
#include "taskdoc/task_document.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "common/resource_module.h"
#include "resources/shared_resources.h"
#include "testsupport/strict_xml.h"
#include "testsupport/temp_home.h"

namespace bravik::taskdoc {

// An absent sound prints as none and an empty one as a pair of quotes, because the two are
// different values and a failure message must tell them apart.
static void PrintTo(const Reminder& r, std::ostream* os) {
    *os << "{message \"" << r.message << "\", sound " << (r.sound ? "\"" + *r.sound + "\"" : "none")
        << ", volume " << r.volume << ", vibration " << static_cast<int>(r.vibration)
        << ", ringDelay " << r.ringDelay.count() << ", override " << r.systemOverride << "}";
}

namespace {

using Vibration = Reminder::Vibration;

// Builds a schedule from field texts in the order in which the document writes them. An argument
// left out is blank and so allows all values: schedule("15", "9") is 9:15 on any day. Text that a
// setter refuses throws out of the helper and fails the test.
std::shared_ptr<Schedule> schedule(const char* minutes, const char* hours = "",
                                   const char* daysOfWeek = "", const char* days = "",
                                   const char* months = "", const char* years = "") {
    auto s = std::make_shared<Schedule>();
    s->setMinutes(std::string_view(minutes));
    s->setHours(std::string_view(hours));
    s->setDaysOfWeek(std::string_view(daysOfWeek));
    s->setDays(std::string_view(days));
    s->setMonths(std::string_view(months));
    s->setYears(std::string_view(years));
    return s;
}

// gtest builds a new fixture for each test, so tests share no files. Within one test, write() uses
// the same path each time, and a later call replaces the document of the earlier one.
class TaskDocumentTest : public ::testing::Test {
protected:
    // Returns the full path, since the load and save functions are given a path and know nothing
    // of the temporary home.
    std::string write(const std::string& content) {
        m_home.write("tasks/t.task", content);
        return m_home.file("tasks/t.task");
    }

    testsupport::TempHome m_home;
    // The words of refused values, as a program gives them; nothing is installed globally.
    resources::ResourceModule m_strings{
        resources::sharedResources(), {}, resources::SatelliteTag::LanguageIdHex};
};

}  // namespace

// Either an appname or a cmd is enough for a valid task, and the part that is missing reads as
// empty. A schedule with no attributes, or with a blank one, equals a new Schedule. Elements other
// than schedule inside schedules are skipped, as the row with "other" shows.
TEST_F(TaskDocumentTest, AbsentPartsReadAsTheirDefaults) {
    const Schedule every;
    const struct {
        const char* name;
        const char* content;
        const char* appName;
        const char* commandLine;
        std::vector<Schedule> schedules;
    } kCases[] = {
        {"appname only, schedule without attributes",
         R"(<task appname="/bin/app"><schedules><schedule/></schedules></task>)",
         "/bin/app",
         "",
         {every}},
        {"cmd only, no declaration, blank minutes",
         R"(<task cmd="-x"><schedules><schedule minutes="  "/></schedules></task>)",
         "",
         "-x",
         {every}},
        {"empty appname with a command line",
         R"(<?xml version="1.0"?><task appname="" cmd="x"/>)",
         "",
         "x",
         {}},
        {"schedules without schedule elements",
         R"(<task appname="a"><schedules/></task>)",
         "a",
         "",
         {}},
        {"two schedules in document order, attributes in any order",
         R"(<task appname="a"><schedules>
              <schedule years="2010" hours="8" minutes="0"/>
              <other/>
              <schedule minutes="30"/>
            </schedules></task>)",
         "a",
         "",
         {*schedule("0", "8", "", "", "", "2010"), *schedule("30")}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.content);
        // Both ways of reading must agree. The temporary TaskDocument may be gone before the loop
        // body runs, so the Task has to stand on its own without the document it came from.
        for (const Task& task : {loadTask(path), TaskDocument::open(path).task()}) {
            EXPECT_EQ(task.appName(), c.appName);
            EXPECT_EQ(task.commandLine(), c.commandLine);
            // Stops here on a mismatch, because the loop below uses the expected count to index
            // the real list.
            ASSERT_EQ(task.schedules().size(), c.schedules.size());
            for (std::size_t i = 0; i < c.schedules.size(); ++i) {
                // The pointers are dereferenced to compare the schedules by value; the objects
                // themselves are always different ones.
                EXPECT_EQ(*task.schedules()[i], c.schedules[i]) << "schedule " << i;
            }
        }
    }
}

// Code 1 is a wrong root element and code 2 a task with neither program nor command line; 4 to 9
// are the codes of the schedule fields. When several fields are bad, the order in which they are
// read decides and not the order of the attributes: minutes="x" years="x" gives 4, the code for
// years.
TEST_F(TaskDocumentTest, InvalidDocumentsRaiseTheirFormatCode) {
    // The bad schedule comes second, after a good one, so a fault in a later schedule must still
    // refuse the whole document.
    const auto withSchedule = [](const std::string& attributes) {
        return R"(<task appname="a"><schedules><schedule/><schedule )" + attributes +
               "/></schedules></task>";
    };
    const struct {
        const char* name;
        std::string content;
        int code;
    } kCases[] = {
        {"another root", R"(<tasks appname="a"/>)", 1},
        {"task below the root", R"(<root><task appname="a"/></root>)", 1},
        {"no program, schedules present",
         R"(<task><schedules><schedule minutes="0"/></schedules></task>)", 2},
        {"both empty", R"(<task appname="" cmd=""/>)", 2},
        {"years", withSchedule(R"(years="20x9")"), 4},
        {"months", withSchedule(R"(months="13")"), 5},
        {"days", withSchedule(R"(days="0")"), 6},
        {"daysOfWeek", withSchedule(R"(daysOfWeek="0,7")"), 7},
        {"hours", withSchedule(R"(hours="24")"), 8},
        {"minutes", withSchedule(R"(minutes="1,,2")"), 9},
        {"years are read before minutes", withSchedule(R"(minutes="x" years="x")"), 4},
        {"hours before minutes", withSchedule(R"(minutes="60" hours="5-")"), 8},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.content);
        try {
            loadTask(path);
            ADD_FAILURE() << "loadTask: no exception";
        } catch (const Task::InvalidFormatException& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        // open() has to validate by itself: the exception is expected although task() is never
        // called on the result.
        try {
            TaskDocument::open(path);
            ADD_FAILURE() << "open: no exception";
        } catch (const Task::InvalidFormatException& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }
}

// A file that is missing and a file that is not well formed must be told apart by the type of the
// fault and not just by its text.
TEST_F(TaskDocumentTest, UnreadableFilesRaiseFaults) {
    try {
        loadTask(m_home.file("tasks/missing.task"));
        ADD_FAILURE() << "no fault";
    } catch (const faults::W32Fault& fault) {
        // This is the HRESULT form of Win32 error 2, file not found.
        EXPECT_EQ(fault.code(), 0x80070002u);
    }

    // The schedules element is still open when the task end tag arrives, which is the mismatch
    // that the fault text must mention.
    const std::string path = write("<task appname=\"a\">\n<schedules>\n</task>");
    try {
        loadTask(path);
        // Tested before FaultEx, because a handler for the more general type placed first could
        // take the system fault and hide the difference.
        ADD_FAILURE() << "no fault";
    } catch (const faults::W32Fault&) {
        ADD_FAILURE() << "a parse failure is not a system error";
    } catch (const faults::FaultEx& fault) {
        // Only the range of the code is checked, so the test does not depend on the exact number
        // of the parser error; the word in the text shows that it is the right one.
        EXPECT_GT(fault.code(), xml::kXmlParseFailureBase);
        EXPECT_NE(faults::faultText(fault).find("mismatch"), std::string::npos)
            << faults::faultText(fault);
    }
}

// Compares the whole output, including attribute order, tabs and the space before "/>", so a
// change in the writer's layout shows up here.
TEST_F(TaskDocumentTest, NewDocumentIsWrittenInTheDocumentedOrder) {
    TaskDocument document = TaskDocument::create();
    // A new document can be written before it has a program, although loading such a file would
    // fail with code 2.
    EXPECT_EQ(document.serialize(), "<?xml version=\"1.0\"?>\n<task />\n");

    // Set in the "wrong" order on purpose: appname still comes first.
    document.setCommandLine("-t $(Time) $(Taskpath)");
    document.setAppName("/usr/bin/reminder");
    // The texts come out in canonical form: hours "17-8" as "8-17" and years "2010,2009" as
    // "2009,2010". A field that allows everything gets no attribute, so the default schedule in
    // the middle is written as a bare element.
    document.replaceSchedules({schedule("0,30", "17-8", "1-5", "1,15", "6", "2010,2009"),
                               std::make_shared<Schedule>(),
                               schedule("5", "", "", "", "", "2012")});
    // No volume is given, and the expected output shows the default of 100 written out because the
    // reminder has a sound.
    document.replaceReminder(Reminder{.message = "Wake up", .sound = "/s/alarm.oga"});

    EXPECT_EQ(document.serialize(),
              "<?xml version=\"1.0\"?>\n"
              "<task appname=\"/usr/bin/reminder\" cmd=\"-t $(Time) $(Taskpath)\">\n"
              "\t<schedules>\n"
              "\t\t<schedule minutes=\"0,30\" hours=\"8-17\" daysOfWeek=\"1-5\" days=\"1,15\" "
              "months=\"6\" years=\"2009,2010\" />\n"
              "\t\t<schedule />\n"
              "\t\t<schedule minutes=\"5\" years=\"2012\" />\n"
              "\t</schedules>\n"
              "\t<reminder sound=\"/s/alarm.oga\" volume=\"100\">\n"
              "\t\t<message>Wake up</message>\n"
              "\t</reminder>\n"
              "</task>\n");

    // An empty command line removes the attribute instead of leaving cmd="" behind, and then reads
    // back as empty.
    document.setCommandLine("");
    EXPECT_EQ(document.serialize().find("cmd="), std::string::npos);
    EXPECT_EQ(document.commandLine(), "");
}

TEST_F(TaskDocumentTest, RewritingSchedulesReplacesThemInPlace) {
    // The command line holds ")\"", so the raw string needs its own delimiter.
    const std::string path = write(R"xml(<?xml version="1.0"?>
<task appname="/usr/bin/reminder" cmd="-t $(Time) $(Taskpath)">
  <!-- kept -->
  <schedules><schedule minutes="0" hours="8"/></schedules>
  <reminder vibrate="true" sysoverride="true"><message>Coffee</message></reminder>
  <schedules><schedule minutes="45"/></schedules>
</task>)xml");
    TaskDocument document = TaskDocument::open(path);
    // A copy taken before the edit, so that the comparison below shows that rewriting the
    // schedules leaves the reminder alone.
    const Reminder before = *document.reminder();

    document.replaceSchedules({schedule("15", "9")});
    // This stays connected to the live document: the same variable is used again below and must
    // show the state after the reminder has been replaced.
    const xml::XmlElement task = *document.document().documentElement();
    // The new element takes the place of the first "schedules", and the comment in front of it
    // survives. The line breaks between the elements do not appear among the names.
    EXPECT_EQ(task.childNodeNames(),
              (std::vector<std::string>{"#comment", "schedules", "reminder"}));
    EXPECT_EQ(document.reminder(), before);

    // Every "schedules" element is read, so a second one must not survive the rewrite.
    ASSERT_EQ(document.task().schedules().size(), 1u);
    EXPECT_EQ(*document.task().schedules()[0], *schedule("15", "9"));

    // A rewritten reminder stays in its place too; without one, it goes to the end.
    document.replaceReminder(Reminder{.message = "Tea"});
    EXPECT_EQ(task.childNodeNames(),
              (std::vector<std::string>{"#comment", "schedules", "reminder"}));
    EXPECT_EQ(document.reminder()->message, "Tea");

    TaskDocument plain = TaskDocument::open(write(R"(<task appname="a"><reminder/></task>)"));
    // An empty list still creates the element. The document had none to replace, so it is added at
    // the end, after the reminder.
    plain.replaceSchedules({});
    EXPECT_EQ(plain.document().documentElement()->childNodeNames(),
              (std::vector<std::string>{"reminder", "schedules"}));
}

// Unlike the schedule fields, a reminder raises no error for a bad value but falls back to the
// default: volume "250" and "abc" both read as 100. Volume 0 is not silence but stands for the
// increasing volume. A number in vibrate is the delay in seconds before the ring, so "45" means
// vibrate for 45 seconds and then ring, while "true" means vibrate only. The message takes the
// text of nested elements as well, so markup inside it is dropped.
TEST(ReminderTest, ReadsEachPartWithItsDefault) {
    const struct {
        const char* element;
        Reminder expected;
    } kCases[] = {
        {"<reminder/>", Reminder{}},
        {R"(<reminder volume="250"/>)", Reminder{.volume = 100}},
        {R"(<reminder volume="abc"/>)", Reminder{.volume = 100}},
        {R"(<reminder volume="0"/>)", Reminder{.volume = Reminder::kIncreasingVolume}},
        {R"(<reminder volume=" 55 "/>)", Reminder{.volume = 55}},
        {R"(<reminder sound=""/>)", Reminder{.sound = ""}},
        {R"(<reminder sound="/a b.oga"/>)", Reminder{.sound = "/a b.oga"}},
        {R"(<reminder vibrate="true"/>)", Reminder{.vibration = Vibration::VibrateOnly}},
        {R"(<reminder vibrate="0"/>)", Reminder{.vibration = Vibration::VibrateThenRing}},
        {R"(<reminder vibrate="45"/>)",
         Reminder{.vibration = Vibration::VibrateThenRing, .ringDelay = std::chrono::seconds(45)}},
        {R"(<reminder vibrate="false"/>)", Reminder{}},
        {R"(<reminder vibrate="soon"/>)", Reminder{}},
        {R"(<reminder sysoverride="TRUE"/>)", Reminder{.systemOverride = true}},
        {R"(<reminder sysoverride="no"/>)", Reminder{}},
        {"<reminder><message>Wake <b>up</b></message></reminder>", Reminder{.message = "Wake up"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.element);
        const xml::XmlDocument document = xml::XmlDocument::parse(c.element);
        EXPECT_EQ(readReminder(*document.documentElement()), c.expected);
    }
}

// Volume and override belong to the sound and are left out when there is none, even if the
// reminder holds values for them. With a sound the volume is written even when it is 0.
TEST(ReminderTest, WritesWhatTheConsoleWrites) {
    const struct {
        const char* name;
        Reminder reminder;
        const char* written;
    } kCases[] = {
        {"silent", Reminder{}, "<reminder />"},
        {"message of a silent alarm", Reminder{.message = "Hi"},
         "<reminder>\n\t<message>Hi</message>\n</reminder>"},
        {"vibrate only: no volume, no override without a sound",
         Reminder{.volume = 40, .vibration = Vibration::VibrateOnly, .systemOverride = true},
         "<reminder vibrate=\"true\" />"},
        {"vibrate 5 s then ring, increasing, override",
         Reminder{.sound = "/s.oga",
                  .volume = Reminder::kIncreasingVolume,
                  .vibration = Vibration::VibrateThenRing,
                  .ringDelay = std::chrono::seconds(5),
                  .systemOverride = true},
         "<reminder vibrate=\"5\" sound=\"/s.oga\" volume=\"0\" sysoverride=\"true\" />"},
        {"ring at 60 %", Reminder{.sound = "/s.oga", .volume = 60},
         "<reminder sound=\"/s.oga\" volume=\"60\" />"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        xml::XmlDocument document = xml::XmlDocument::create();
        // The reminder is the root element here, so the output is the declaration followed by that
        // element alone.
        writeReminder(c.reminder, document.appendDocumentElement("reminder"));
        EXPECT_EQ(document.serialize(),
                  std::string("<?xml version=\"1.0\"?>\n") + c.written + "\n");
        // Without a sound the round trip can lose values: the vibrate-only reminder with volume 40
        // is written without a volume and would read back with 100.
        if (c.reminder.sound) {
            EXPECT_EQ(
                readReminder(*xml::XmlDocument::parse(document.serialize()).documentElement()),
                c.reminder);
        }
    }
}

TEST_F(TaskDocumentTest, SavedDocumentLoadsBackWithEqualSchedules) {
    // Covers blank fields, fields written out in full, day 7 for day 0, years that share an end,
    // and the highest year that can be parsed, 65535.
    const Task::Schedules schedules = {
        std::make_shared<Schedule>(),
        schedule("0"),
        schedule("0-59", "0-23", "7", "31", "2", "2005-2010,2010-2012"),
        schedule("59", "23", "0,6", "1-3", "1-12", "1400,10000"),
        schedule("1,2,4-7", "4,5", "1-7", "", "12", "65535"),
        // Written as "2009,2010", read back as two ranges: still the same schedule.
        schedule("0", "", "", "", "", "2009-2010"),
    };
    TaskDocument document = TaskDocument::create();
    document.setAppName("/opt/app with spaces/run");
    // The quotes, angle brackets and ampersand must be escaped in the attribute and come back
    // unchanged.
    document.setCommandLine("--at \"$(Date) $(Time)\" <&>");
    document.replaceSchedules(schedules);
    const std::string path = m_home.file("tasks/round.task");
    // The file already exists with other content, so save() must replace it completely and not
    // append or leave a remainder.
    m_home.write("tasks/round.task", "stale content that is replaced");
    document.save(path);
    // The file is also checked by a strict parser, because reading it back with the same library
    // could miss a mistake that its reader and writer share.
    EXPECT_EQ(testsupport::strictXmlFileError(path), std::nullopt);

    for (const Task& task : {loadTask(path), TaskDocument::open(path).task()}) {
        EXPECT_EQ(task.appName(), "/opt/app with spaces/run");
        EXPECT_EQ(task.commandLine(), "--at \"$(Date) $(Time)\" <&>");
        ASSERT_EQ(task.schedules().size(), schedules.size());
        for (std::size_t i = 0; i < schedules.size(); ++i) {
            // Compared by value, and for years by what they allow, so the pair that comes back as
            // two single years still counts as equal.
            EXPECT_EQ(*task.schedules()[i], *schedules[i]) << "schedule " << i;
        }
    }
    // No reminder was set, so saving must not add one.
    EXPECT_FALSE(TaskDocument::open(path).hasReminder());
}

// A value with a character that XML 1.0 cannot hold was cut or written as it was, and the saved
// file was then refused by conforming parsers.
TEST_F(TaskDocumentTest, ValuesThatATaskFileCannotHoldAreRefusedWhenSet) {
    // Pairs each setter with the words by which the fault text must name the refused part.
    const struct {
        const char* part;
        std::function<void(TaskDocument&, const std::string&)> set;
    } kParts[] = {
        {"The program name", [](TaskDocument& d, const std::string& v) { d.setAppName(v); }},
        {"The command line", [](TaskDocument& d, const std::string& v) { d.setCommandLine(v); }},
        {"The message",
         [](TaskDocument& d, const std::string& v) { d.replaceReminder(Reminder{.message = v}); }},
        {"The sound",
         [](TaskDocument& d, const std::string& v) { d.replaceReminder(Reminder{.sound = v}); }},
    };
    // The value with the NUL needs its length given, since a plain literal would end at that
    // character. U+FFFE is correctly encoded UTF-8 but is not a character that XML 1.0 allows, and
    // the lone byte E9 starts a sequence that never continues; the two are reported differently.
    const struct {
        std::string value;
        const char* named;
    } kValues[] = {
        {"a\x01", "U+0001"},        {std::string("a\0b", 3), "NUL"},          {"\x1F", "U+001F"},
        {"\xEF\xBF\xBE", "U+FFFE"}, {"caf\xE9", "an invalid UTF-8 sequence"},
    };
    TaskDocument document = TaskDocument::create();
    document.setAppName("/usr/bin/a");
    document.replaceReminder(Reminder{.message = "kept", .sound = "/s.oga"});
    // The document holds a program and a reminder before the refused calls, so there is something
    // that a failed call could damage.
    const std::string before = document.serialize();
    for (const auto& part : kParts) {
        SCOPED_TRACE(part.part);
        for (const auto& value : kValues) {
            SCOPED_TRACE(value.named);
            try {
                part.set(document, value.value);
                ADD_FAILURE() << "not refused";
            } catch (const faults::MessageFault& fault) {
                // The wording is passed in explicitly from the fixture's strings, so the text does
                // not depend on anything set up for the whole process.
                const std::string text = faults::faultText(fault, resources::wordingOf(m_strings));
                EXPECT_NE(text.find(part.part), std::string::npos) << text;
                EXPECT_NE(text.find(value.named), std::string::npos) << text;
            }
            // A refused value must change nothing. For the reminder this means that the new one is
            // checked before the old one is removed.
            EXPECT_EQ(document.serialize(), before);
        }
    }
    // Tab, line feed and carriage return are text like any other.
    document.setCommandLine("a\tb\r\nc");
    document.replaceReminder(Reminder{.message = "line 1\nline 2"});
    const std::string path = write("");
    document.save(path);
    EXPECT_EQ(testsupport::strictXmlFileError(path), std::nullopt);
    // The line feed in the message must survive saving and reading unchanged.
    EXPECT_EQ(TaskDocument::open(path).reminder()->message, "line 1\nline 2");
}

// A message nested 100,000 deep crashed reminder(), and a rewrite wrote gigabytes.
TEST_F(TaskDocumentTest, DeeplyNestedDocumentIsRefusedAsAFormatFault) {
    // Builds one element inside another, 100,000 levels deep, with a single character of text at
    // the bottom. The tags are balanced, so depth is the only reason to refuse the document.
    std::string content = "<task appname=\"a\"><reminder>";
    for (int i = 0; i < 100000; ++i) {
        content += "<message>";
    }
    content += "x";
    for (int i = 0; i < 100000; ++i) {
        content += "</message>";
    }
    content += "</reminder></task>";
    const std::string path = write(content);
    // For the second entry it does not matter whether open() or reminder() raises the fault, as
    // long as one of them refuses before the depth becomes a problem.
    for (const auto& open : std::vector<std::function<void()>>{
             [&] { loadTask(path); }, [&] { TaskDocument::open(path).reminder(); }}) {
        try {
            open();
            ADD_FAILURE() << "not refused";
        } catch (const faults::W32Fault&) {
            ADD_FAILURE() << "a format fault is not a system error";
        } catch (const faults::FaultEx& fault) {
            // Depth has a code of its own, so a caller can tell it from a document that is not
            // well formed.
            EXPECT_EQ(fault.code(), xml::kXmlTooDeep);
        }
    }
}

// A task file in windows-1252 was read as raw bytes and rewritten as invalid UTF-8.
TEST_F(TaskDocumentTest, DocumentInAnotherEncodingIsRewrittenAsUtf8) {
    // In windows-1252 the byte E9 is an e with an acute accent and 80 is the euro sign. In UTF-8
    // they become C3 A9 and E2 82 AC, the bytes expected below.
    const std::string path = write(
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
        "<task appname=\"/usr/bin/caf\xE9\"><reminder><message>\x80 5</message></reminder></task>");
    TaskDocument document = TaskDocument::open(path);
    EXPECT_EQ(document.appName(), "/usr/bin/caf\xC3\xA9");
    EXPECT_EQ(document.reminder()->message, "\xE2\x82\xAC 5");
    document.save(path);
    EXPECT_EQ(testsupport::strictXmlFileError(path), std::nullopt);
    // rfind with position 0 tests whether the text starts with the declaration. The encoding name
    // must be gone after the rewrite, because a declaration that still said windows-1252 would
    // make the new bytes read wrongly; without one, XML is taken as UTF-8.
    EXPECT_EQ(files::readFile(path).rfind("<?xml version=\"1.0\"?>\n", 0), 0u);
    EXPECT_EQ(TaskDocument::open(path).reminder()->message, "\xE2\x82\xAC 5");
}

// Saving through a link replaced the link with a plain file and left the task it named as it was.
TEST_F(TaskDocumentTest, SavingALinkedTaskWritesTheFileItNames) {
    const std::string real = write("<task appname=\"old\"/>");
    const std::string link = m_home.file("tasks/linked.task");
    // The link target is relative and is resolved from the directory that holds the link, so it
    // names the file written above. The rest of the test means nothing without the link, hence the
    // ASSERT.
    ASSERT_EQ(symlink("t.task", link.c_str()), 0);
    TaskDocument document = TaskDocument::open(link);
    document.setAppName("new");
    document.save(link);
    // is_symlink looks at the link itself and does not follow it, so a plain file put in its place
    // would fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Read through the real path and not through the link, to show that the new content reached
    // the file the link names.
    EXPECT_EQ(loadTask(real).appName(), "new");
}

}  // namespace bravik::taskdoc
