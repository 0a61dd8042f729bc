// task_list_control.h - the console's list of tasks and alarms: custom-drawn entries of different
// heights in name order, with selection, keys, pointer and scrolling by whole entries.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFileSystemWatcher>
#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "taskdoc/task_store.h"

#include "console/task_list_item.h"

namespace bravik::ui {
class HomeTheme;
}

namespace bravik::console {

// The colours and fonts the list draws with. An invalid item background means none; a null
// background picture is not drawn.
struct ListAppearance {
    QColor window;
    QPixmap background;
    QColor text;
    QColor selectedText;
    QColor itemBackground;
    QColor selectedBackground;
    QColor greyText;
    // The text of a selected disabled entry: the selected text greyed toward the selection as
    // far as it stays readable on it.
    QColor selectedGreyText;
    QFont nameFont;
    QFont descriptionFont;

    // The system's colours and font, which the list takes when there is no home-screen scheme:
    // the name in the font made bold, the descriptions in its normal weight one pixel smaller.
    static ListAppearance system(const QPalette& palette, const QFont& font);
    // The home-screen theme's look for a screen screenWidth pixels wide: its colours, picture and
    // font, with the system's where the theme gives none. The grey of unselected disabled
    // entries stays the palette's.
    static ListAppearance themed(const ui::HomeTheme& theme, const QPalette& palette,
                                 int screenWidth);
};

// The entries form a sequence in the order of the user's locale collation of their names, case
// ignored. The selected index is -1 when nothing is selected; the top index is the first visible
// entry. Sizes are measured once, when an item is inserted or replaced.
class TaskListControl : public QAbstractScrollArea {
    Q_OBJECT

public:
    // tasks and context are kept by reference and must outlive the control. icons: the strip of
    // four square item icons side by side; a null pixmap lays items out without icons.
    TaskListControl(taskdoc::TaskStore& tasks, const DescriptionContext& context,
                    const QPixmap& icons, QWidget* parent = nullptr);
    ~TaskListControl() override;

    // Measures the item, inserts it at its name position (before the first entry that does not
    // sort before it), repaints and returns its index.
    int insertSorted(std::unique_ptr<TaskListItem> item);
    // Selects index (-1: none; at or past the end: the last entry), scrolling it into view. Returns
    // the selected index.
    int selectItem(int index);
    // Puts item in place of the one at index, which callers give an item of the same name.
    void replaceItem(int index, std::unique_ptr<TaskListItem> item);
    // Removes the entry; the selection stays at the index (the next entry) unless it was the last.
    // An index past the end does nothing.
    void removeItem(int index);
    // The entry of exactly this name, as the store spells it (TaskStore::existingTaskName); -1 if
    // none. The list holds one entry per file, so two names of the same task are two entries.
    int findItemByName(const std::string& name) const;
    TaskListItem* itemAt(int index) const;
    // The item's state changed: repaints the whole list.
    void itemStateChanged();

    // Reads the list again from the tasks folder (Refresh); nothing is selected afterwards. The
    // first entries, more than a screen holds, are loaded at once; the rest follow in small steps
    // from the event loop, so that the first paint does not wait for a long list and keys work
    // meanwhile. A file that cannot be loaded is listed as an UnreadableItem; once the whole
    // list is loaded, one notice counts them. From then on the list follows the folder: files
    // added, removed or renamed by others are listed or unlisted shortly after.
    void loadTaskList();
    // The entry of a listed file: its document's kind, or an UnreadableItem with the reason.
    std::unique_ptr<TaskListItem> loadItem(const taskdoc::TaskFile& file) const;
    // Removes the entry of a file that has gone from the folder, with a notice naming it.
    void removeVanishedItem(int index);
    // Brings the list in line with the folder soon, as a change seen in it does.
    void requestFolderSync();

    // While one lives, changes of the folder are not followed, so that an action can keep its
    // entry across the event loop of a dialog; they are followed when the last one goes.
    class FolderChangesHeld {
    public:
        explicit FolderChangesHeld(TaskListControl& list);
        ~FolderChangesHeld();
        FolderChangesHeld(const FolderChangesHeld&) = delete;
        FolderChangesHeld& operator=(const FolderChangesHeld&) = delete;

    private:
        TaskListControl& m_list;
    };
    // Loads what is still to load now. Every action that changes the tasks folder calls it first,
    // so that the files it renames or deletes are listed as they were.
    void finishLoading();
    bool loading() const { return m_nextPending < m_pending.size(); }

    int count() const { return static_cast<int>(m_entries.size()); }
    int selectedIndex() const { return m_selected; }
    int topIndex() const { return m_top; }
    int maximumTopIndex() const { return m_maximumTop; }
    int horizontalOffset() const { return m_offset; }
    int entryHeight(int index) const { return m_entries[static_cast<std::size_t>(index)].height; }

    void setAppearance(const ListAppearance& appearance);
    // Where the list takes its appearance again when the system's colours or font change; without
    // one it takes ListAppearance::system.
    void setAppearanceSource(std::function<ListAppearance()> source) {
        m_appearanceSource = std::move(source);
    }
    const ListAppearance& appearance() const { return m_appearance; }
    QSize iconSize() const { return m_iconSize; }

    // Keys the window handles before the list's navigation: returns true when it took the key.
    void setShortcutHandler(std::function<bool(QKeyEvent*)> handler) {
        m_shortcutHandler = std::move(handler);
    }
    // Enter (the action key) on a non-empty list, and a double click on an entry, which selects
    // it first.
    void setEditHandler(std::function<void()> handler) { m_editHandler = std::move(handler); }

    // How many entries the paint events have drawn since the last reset: the cost of a change.
    int paintedItemCount() const { return m_paintedItems; }
    void resetPaintedItemCount() { m_paintedItems = 0; }

signals:
    void selectionChanged(int newIndex, int oldIndex);
    // A one-line note for the status line: an entry whose file has gone, or the count of files
    // that could not be loaded.
    void notice(const QString& text);
    // After every paint of the list area, for measurements.
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        int width = 0;
        int height = 0;
        std::unique_ptr<TaskListItem> item;
    };

    void measure(Entry& entry) const;
    void addToTotals(const Entry& entry);
    void recomputeTotals();
    void layoutList();
    void onVerticalAction(int action);
    void setTopIndex(int top);
    int usableHeight() const;
    // The entry under the pointer (entries from the top index down); -1 below the last one.
    int entryAtPoint(const QMouseEvent& event) const;
    // The entry's rectangle in the viewport, or an empty one when it is not visible.
    QRect entryRect(int index) const;
    void drawEntry(QPainter& painter, int index, const QRect& rect) const;
    void clearEntries();
    // Loads up to count of the pending files, in list order, and appends their entries.
    void loadPending(std::size_t count);
    void scheduleLoading();
    int averageEntryHeight() const;
    // Lists the files that are new in the folder and removes the entries whose file has gone,
    // keeping the selection on its entry.
    void syncWithFolder();
    void watchFolder();
    void noticeGone(const std::string& name);

    taskdoc::TaskStore& m_tasks;
    const DescriptionContext& m_context;
    std::deque<Entry> m_entries;
    int m_selected = -1;
    int m_top = 0;
    int m_maximumTop = 0;
    int m_offset = 0;
    int m_widest = 0;
    int m_totalHeight = 0;
    QPixmap m_icons;
    QPixmap m_greyIcons;
    QSize m_iconSize;
    ListAppearance m_appearance;
    std::function<bool(QKeyEvent*)> m_shortcutHandler;
    std::function<void()> m_editHandler;
    std::function<ListAppearance()> m_appearanceSource;
    int m_paintedItems = 0;
    bool m_settingScrollBars = false;
    // The files of the last load in list order; those from m_nextPending on are not listed yet.
    std::vector<taskdoc::TaskFile> m_pending;
    std::size_t m_nextPending = 0;
    // Set while files are loaded: a failure's message box runs the event loop, which must not
    // load more meanwhile.
    bool m_loadingStep = false;
    bool m_stepScheduled = false;
    // The files of the current load that could not be loaded, and whether the notice that counts
    // them is still to come.
    int m_unreadable = 0;
    bool m_unreadableToReport = false;
    QFileSystemWatcher m_watcher;
    // Gathers a burst of changes (a save is a write and a rename) into one sync.
    QTimer m_folderChanged;
    int m_holds = 0;
    bool m_syncPending = false;
};

}  // namespace bravik::console
