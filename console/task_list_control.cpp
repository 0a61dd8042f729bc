// task_list_control.cpp - layout, painting, selection, keys and loading of the task list.
#include "console/task_list_control.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "common/faults.h"
#include "common/locale.h"
#include "common/message_format.h"
#include "console/task_load_failure.h"
#include "platform/stale_files.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"
#include "ui/color_contrast.h"
#include "ui/guarded.h"
#include "ui/home_theme.h"
#include "ui/message_boxes.h"
#include "ui/text_conversion.h"
#include "ui/wait_cursor.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

// An interrupted save leaves its temporary file behind; one this old belongs to no save in
// progress.
constexpr std::chrono::hours kStaleTemporaryAge{1};
// Loaded before the first paint: more entries than any screen shows.
constexpr std::size_t kFirstLoad = 64;
// Loaded at each later turn of the event loop: a few milliseconds' work, so keys stay quick.
constexpr std::size_t kLoadingStep = 128;
// How long the list waits after a change of the folder for the ones that come with it.
constexpr std::chrono::milliseconds kFolderSettleTime{200};

// The palette's grey of disabled text is made for the window's background; on the selection it
// can all but vanish (grey on a yellow or blue highlight), so a selected disabled entry is
// greyed from the selected text instead, no further than it stays readable.
QColor selectedGrey(const ListAppearance& appearance) {
    return ui::greyedWithin(appearance.selectedText, appearance.selectedBackground,
                            ui::kReadableContrast);
}

}  // namespace

ListAppearance ListAppearance::system(const QPalette& palette, const QFont& font) {
    ListAppearance appearance;
    appearance.window = palette.color(QPalette::Active, QPalette::Base);
    appearance.text = palette.color(QPalette::Active, QPalette::Text);
    appearance.selectedText = palette.color(QPalette::Active, QPalette::HighlightedText);
    appearance.selectedBackground = palette.color(QPalette::Active, QPalette::Highlight);
    appearance.greyText = palette.color(QPalette::Disabled, QPalette::Text);
    appearance.selectedGreyText = selectedGrey(appearance);
    appearance.nameFont = font;
    appearance.nameFont.setWeight(QFont::Bold);
    appearance.descriptionFont = font;
    appearance.descriptionFont.setWeight(QFont::Normal);
    // The description lines are one pixel smaller than the name.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    appearance.descriptionFont.setPixelSize(std::max(1, pixels - 1));
    return appearance;
}

ListAppearance ListAppearance::themed(const ui::HomeTheme& theme, const QPalette& palette,
                                      int screenWidth) {
    ListAppearance appearance = system(palette, theme.themeFont(screenWidth));
    appearance.window = theme.backgroundColor();
    appearance.background = theme.backgroundImage();
    appearance.text = theme.textColor();
    appearance.selectedText = theme.selectedTextColor();
    appearance.selectedBackground = theme.selectionColor();
    appearance.selectedGreyText = selectedGrey(appearance);
    const QColor item = theme.itemBackgroundColor();
    // A transparent item background is no background.
    appearance.itemBackground = item.alpha() == 0 ? QColor() : item;
    return appearance;
}

TaskListControl::TaskListControl(taskdoc::TaskStore& tasks, const DescriptionContext& context,
                                 const QPixmap& icons, QWidget* parent)
    : QAbstractScrollArea(parent), m_tasks(tasks), m_context(context), m_icons(icons) {
    if (!m_icons.isNull()) {
        const int side = m_icons.height();
        m_iconSize = QSize(side, side);
        // The style's look of a disabled icon: an entry whose file cannot be loaded is neither a
        // working task nor a working alarm.
        QStyleOption option;
        option.initFrom(this);
        m_greyIcons = style()->generatedIconPixmap(QIcon::Disabled, m_icons, &option);
    }
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list paints every pixel of its area itself, through its own off-screen picture.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    m_appearance = ListAppearance::system(palette(), font());
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            &TaskListControl::onVerticalAction);
    horizontalScrollBar()->setSingleStep(5);
    m_folderChanged.setSingleShot(true);
    m_folderChanged.setInterval(kFolderSettleTime);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_folderChanged,
            qOverload<>(&QTimer::start));
    connect(&m_folderChanged, &QTimer::timeout, this, [this] {
        ui::guarded(this, {kCantLoadTasks, kError, kUnexpectedError}, [&] { syncWithFolder(); });
    });
}

TaskListControl::~TaskListControl() = default;

void TaskListControl::setAppearance(const ListAppearance& appearance) {
    m_appearance = appearance;
    recomputeTotals();
    layoutList();
    viewport()->update();
}

void TaskListControl::measure(Entry& entry) const {
    const QFontMetrics nameMetrics(m_appearance.nameFont);
    const QFontMetrics lineMetrics(m_appearance.descriptionFont);
    int textWidth = nameMetrics.horizontalAdvance(ui::toQString(entry.item->name())) + 8;
    int textHeight = nameMetrics.height();
    for (const std::string& line : entry.item->lines()) {
        textWidth = std::max(textWidth, lineMetrics.horizontalAdvance(ui::toQString(line)) + 18);
        textHeight += lineMetrics.height();
    }
    if (m_iconSize.isValid()) {
        entry.width = textWidth + m_iconSize.width() + 4;
        entry.height = std::max(textHeight, m_iconSize.height()) + 4;
    } else {
        entry.width = textWidth;
        entry.height = textHeight + 4;
    }
}

void TaskListControl::addToTotals(const Entry& entry) {
    m_widest = std::max(m_widest, entry.width);
    m_totalHeight += entry.height;
}

void TaskListControl::recomputeTotals() {
    m_widest = 0;
    m_totalHeight = 0;
    for (Entry& entry : m_entries) {
        measure(entry);
        addToTotals(entry);
    }
}

int TaskListControl::insertSorted(std::unique_ptr<TaskListItem> item) {
    Entry entry{0, 0, std::move(item)};
    measure(entry);
    const std::string& locale = m_context.locales.userLocale;
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entry.item->name(),
                                     [&](const Entry& e, const std::string& name) {
                                         return locale::collate(locale, e.item->name(), name) < 0;
                                     });
    const int index = static_cast<int>(at - m_entries.begin());
    addToTotals(entry);
    m_entries.insert(at, std::move(entry));
    if (m_selected >= index) {
        ++m_selected;
    }
    layoutList();
    viewport()->update();
    return index;
}

void TaskListControl::replaceItem(int index, std::unique_ptr<TaskListItem> item) {
    if (index < 0 || index >= count()) {
        return;
    }
    Entry& entry = m_entries[static_cast<std::size_t>(index)];
    const QSize before(entry.width, entry.height);
    entry.item = std::move(item);
    measure(entry);
    if (QSize(entry.width, entry.height) != before) {
        m_widest = 0;
        m_totalHeight = 0;
        for (const Entry& e : m_entries) {
            addToTotals(e);
        }
        layoutList();
    }
    viewport()->update();
}

void TaskListControl::removeItem(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    const int oldLast = count() - 1;
    m_entries.erase(m_entries.begin() + index);
    m_widest = 0;
    m_totalHeight = 0;
    for (const Entry& e : m_entries) {
        addToTotals(e);
    }
    if (index < m_selected) {
        // An entry above the selection went: the selection stays on its entry.
        --m_selected;
    } else if (m_selected >= oldLast) {
        m_selected = count() - 1;
    }
    layoutList();
    viewport()->update();
}

int TaskListControl::findItemByName(const std::string& name) const {
    for (int i = 0; i < count(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].item->name() == name) {
            return i;
        }
    }
    return -1;
}

TaskListItem* TaskListControl::itemAt(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return m_entries[static_cast<std::size_t>(index)].item.get();
}

void TaskListControl::itemStateChanged() {
    viewport()->update();
}

int TaskListControl::usableHeight() const {
    return viewport()->height();
}

void TaskListControl::layoutList() {
    const QRect client = contentsRect();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int usableWidth = client.width();
    int usable = client.height();
    // The two bars depend on each other: the horizontal one takes height, the vertical one width.
    bool horizontal = m_widest > usableWidth;
    if (horizontal) {
        usable -= barHeight;
    }
    const bool vertical = m_totalHeight > usable;
    if (vertical) {
        usableWidth -= barWidth;
        if (!horizontal && m_widest > usableWidth) {
            horizontal = true;
            usable -= barHeight;
        }
    }
    if (horizontal) {
        m_offset = std::clamp(m_offset, 0, std::max(0, m_widest - usableWidth));
    } else {
        m_offset = 0;
    }
    if (vertical) {
        // The smallest m from which the entries to the last are lower than the usable height.
        int sum = 0;
        int m = count();
        while (m > 0 && sum + m_entries[static_cast<std::size_t>(m - 1)].height < usable) {
            sum += m_entries[static_cast<std::size_t>(m - 1)].height;
            --m;
        }
        m_maximumTop = std::min(m, count() - 1);
        m_top = std::min(m_top, m_maximumTop);
    } else {
        m_maximumTop = 0;
        m_top = 0;
    }
    m_settingScrollBars = true;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, m_totalHeight - usable));
    bar->setPageStep(usable);
    bar->setSingleStep(averageEntryHeight());
    bar->setValue(m_top * averageEntryHeight());
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setRange(0, std::max(0, m_widest - usableWidth));
    hbar->setPageStep(usableWidth + 1);
    hbar->setValue(m_offset);
    m_settingScrollBars = false;
}

int TaskListControl::averageEntryHeight() const {
    return count() > 0 ? m_totalHeight / count() : 0;
}

void TaskListControl::setTopIndex(int top) {
    top = std::clamp(top, 0, m_maximumTop);
    m_settingScrollBars = true;
    verticalScrollBar()->setValue(top * averageEntryHeight());
    m_settingScrollBars = false;
    if (top != m_top) {
        m_top = top;
        viewport()->update();
    }
}

void TaskListControl::onVerticalAction(int action) {
    // Scrolling is by whole entries; the bar's own idea of the position is replaced.
    int top = m_top;
    const int average = averageEntryHeight();
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            top = m_top + 1;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            top = m_top - 1;
            break;
        case QAbstractSlider::SliderToMinimum:
            top = 0;
            break;
        case QAbstractSlider::SliderToMaximum:
            top = m_maximumTop;
            break;
        case QAbstractSlider::SliderMove:
            if (average > 0) {
                const int position = verticalScrollBar()->sliderPosition();
                top = (position + average - 1) / average;
            }
            break;
        default:  // page up and page down on the bar do nothing
            break;
    }
    top = std::clamp(top, 0, m_maximumTop);
    verticalScrollBar()->setSliderPosition(top * average);
    if (top != m_top) {
        m_top = top;
        viewport()->update();
    }
}

void TaskListControl::scrollContentsBy(int, int) {
    if (m_settingScrollBars) {
        return;
    }
    const int offset = horizontalScrollBar()->value();
    if (offset != m_offset) {
        m_offset = offset;
        viewport()->update();
    }
}

QRect TaskListControl::entryRect(int index) const {
    if (index < m_top || index >= count()) {
        return {};
    }
    int y = 0;
    const int height = viewport()->height();
    for (int i = m_top; i < index; ++i) {
        y += m_entries[static_cast<std::size_t>(i)].height;
        if (y >= height) {
            return {};
        }
    }
    return QRect(-m_offset, y, viewport()->width() + m_offset,
                 m_entries[static_cast<std::size_t>(index)].height);
}

int TaskListControl::selectItem(int index) {
    if (index >= count()) {
        index = count() - 1;
    }
    if (index < -1) {
        index = -1;
    }
    if (index == m_selected) {
        return m_selected;
    }
    const int old = m_selected;
    m_selected = index;
    bool scrolled = false;
    if (index >= 0) {
        int top = m_top;
        if (index < m_top) {
            top = index;
        } else {
            const int height = usableHeight();
            int bottom = 0;
            for (int i = m_top; i <= index; ++i) {
                bottom += m_entries[static_cast<std::size_t>(i)].height;
            }
            if (bottom > height) {
                // The smallest top from which the entries up to the new one fit.
                int sum = m_entries[static_cast<std::size_t>(index)].height;
                top = index;
                while (top > 0 &&
                       sum + m_entries[static_cast<std::size_t>(top - 1)].height <= height) {
                    --top;
                    sum += m_entries[static_cast<std::size_t>(top)].height;
                }
            }
        }
        if (top != m_top) {
            setTopIndex(top);
            scrolled = true;
        }
    }
    if (!scrolled) {
        // Only the two entries whose look changed are drawn again.
        for (int i : {old, index}) {
            const QRect rect = entryRect(i);
            if (!rect.isEmpty()) {
                viewport()->update(rect.intersected(viewport()->rect()));
            }
        }
    }
    emit selectionChanged(m_selected, old);
    return m_selected;
}

void TaskListControl::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    const qreal ratio = devicePixelRatioF();
    QPixmap buffer(area.size() * ratio);
    buffer.setDevicePixelRatio(ratio);
    {
        QPainter painter(&buffer);
        painter.translate(-area.topLeft());
        painter.fillRect(area, m_appearance.window);
        if (!m_appearance.background.isNull()) {
            // The picture stays in place while the entries scroll over it.
            painter.drawPixmap(0, 0, m_appearance.background);
        }
        const int height = viewport()->height();
        const int width = viewport()->width();
        int y = 0;
        for (int i = m_top; i < count() && y < height; ++i) {
            const int entryHeight = m_entries[static_cast<std::size_t>(i)].height;
            const QRect rect(-m_offset, y, width + m_offset, entryHeight);
            if (rect.intersects(area)) {
                drawEntry(painter, i, rect);
                ++m_paintedItems;
            }
            y += entryHeight;
        }
    }
    QPainter(viewport()).drawPixmap(area.topLeft(), buffer);
    emit painted();
}

void TaskListControl::drawEntry(QPainter& painter, int index, const QRect& rect) const {
    const TaskListItem& item = *m_entries[static_cast<std::size_t>(index)].item;
    const bool selected = index == m_selected;
    if (selected) {
        painter.fillRect(rect, m_appearance.selectedBackground);
    } else if (m_appearance.itemBackground.isValid()) {
        painter.fillRect(rect, m_appearance.itemBackground);
    }
    QColor text = selected ? m_appearance.selectedText : m_appearance.text;
    if (!item.enabled() || item.unreadable()) {
        text = selected ? m_appearance.selectedGreyText : m_appearance.greyText;
    }
    int textLeft = rect.left() + 4;
    if (m_iconSize.isValid()) {
        const int iconTop = rect.top() + 2 + (rect.height() - 4 - m_iconSize.height()) / 2;
        const QRect source(item.iconIndex() * m_iconSize.width(), 0, m_iconSize.width(),
                           m_iconSize.height());
        painter.drawPixmap(QPoint(rect.left() + 4, iconTop),
                           item.unreadable() && !m_greyIcons.isNull() ? m_greyIcons : m_icons,
                           source);
        textLeft = rect.left() + 4 + m_iconSize.width() + 4;
    }
    painter.setPen(text);
    const QRect nameRect(QPoint(textLeft, rect.top() + 2),
                         QPoint(rect.right() - 4, rect.bottom() - 2));
    painter.setFont(m_appearance.nameFont);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ui::toQString(item.name()));
    painter.setFont(m_appearance.descriptionFont);
    const int lineHeight = QFontMetrics(m_appearance.descriptionFont).height();
    int y = nameRect.top() + QFontMetrics(m_appearance.nameFont).height();
    for (const std::string& line : item.lines()) {
        const QRect lineRect(QPoint(textLeft + 10, y), QPoint(rect.right() - 4, y + lineHeight));
        painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         ui::toQString(line));
        y += lineHeight;
    }
}

void TaskListControl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutList();
}

void TaskListControl::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // A system setting changed: the "no scheme" appearance follows the system.
        setAppearance(m_appearanceSource ? m_appearanceSource()
                                         : ListAppearance::system(palette(), font()));
    }
}

void TaskListControl::keyPressEvent(QKeyEvent* event) {
    if (m_shortcutHandler && m_shortcutHandler(event)) {
        return;
    }
    if (m_entries.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int last = count() - 1;
    const int height = usableHeight();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_editHandler) {
                m_editHandler();
            }
            break;
        case Qt::Key_Up:
            if (m_selected < 0) {
                selectItem(last);
            } else if (m_selected > 0) {
                selectItem(m_selected - 1);
            }
            break;
        case Qt::Key_Down:
            selectItem(m_selected < 0 ? 0 : std::min(m_selected + 1, last));
            break;
        case Qt::Key_Home:
            selectItem(0);
            break;
        case Qt::Key_End:
            // The last entry of the whole list, not of the part loaded so far.
            finishLoading();
            selectItem(count() - 1);
            break;
        case Qt::Key_PageDown: {
            if (m_selected < 0) {
                selectItem(last);
                break;
            }
            int sum = 0;
            int i = m_selected;
            while (i <= last && sum + entryHeight(i) <= height) {
                sum += entryHeight(i);
                ++i;
            }
            selectItem(std::min(i, last));
            break;
        }
        case Qt::Key_PageUp: {
            if (m_selected < 0) {
                // Left open by the rules; the first entry is where Page Up leads anyway.
                selectItem(0);
                break;
            }
            if (m_selected == 0) {
                break;
            }
            int sum = 0;
            int i = m_selected;
            while (i > 0) {
                --i;
                sum += entryHeight(i);
                if (sum >= height) {
                    break;
                }
            }
            selectItem(i);
            break;
        }
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TaskListControl::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (const int index = entryAtPoint(*event); index >= 0) {
        selectItem(index);
    }
}

void TaskListControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first press of the double click has selected the entry already; a double click below
    // the last entry opens nothing.
    setFocus(Qt::MouseFocusReason);
    const int index = entryAtPoint(*event);
    if (index < 0) {
        return;
    }
    selectItem(index);
    if (m_editHandler) {
        m_editHandler();
    }
}

int TaskListControl::entryAtPoint(const QMouseEvent& event) const {
    const int pointY = static_cast<int>(event.position().y()) - viewport()->y();
    int y = 0;
    for (int i = m_top; i < count(); ++i) {
        y += entryHeight(i);
        if (pointY < y) {
            return i;
        }
    }
    return -1;
}

void TaskListControl::clearEntries() {
    m_entries.clear();
    m_unreadable = 0;
    m_pending.clear();
    m_nextPending = 0;
    m_widest = 0;
    m_totalHeight = 0;
    m_offset = 0;
    m_selected = -1;
    m_top = 0;
}

void TaskListControl::loadPending(std::size_t count) {
    if (m_loadingStep) {
        return;
    }
    m_loadingStep = true;
    const int first = this->count();
    const std::size_t end = std::min(m_pending.size(), m_nextPending + count);
    while (m_nextPending < end) {
        Entry entry{0, 0, loadItem(m_pending[m_nextPending++])};
        m_unreadable += entry.item->unreadable();
        measure(entry);
        addToTotals(entry);
        m_entries.push_back(std::move(entry));
    }
    m_loadingStep = false;
    if (!loading() && m_unreadableToReport) {
        // One notice for the whole list, however many files could not be loaded.
        m_unreadableToReport = false;
        if (m_unreadable > 0) {
            const std::string& format = m_context.strings.string(kUnreadableTaskFiles);
            emit notice(
                ui::toQString(resources::formatMessage(format, {m_unreadable}).value_or(format)));
        }
    }
    if (this->count() > first) {
        layoutList();
        // Entries added below the visible area change only the scroll bar.
        const QRect added = entryRect(first);
        if (!added.isEmpty()) {
            viewport()->update(QRect(0, added.top(), viewport()->width(), viewport()->height()));
        }
    }
}

void TaskListControl::scheduleLoading() {
    if (!loading() || m_stepScheduled) {
        return;
    }
    // One step at a time; a Refresh meanwhile refills the pending files the step then loads.
    m_stepScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_stepScheduled = false;
        // Inside the message box of a failed load: the load that showed it goes on afterwards.
        if (m_loadingStep) {
            return;
        }
        ui::guarded(this, {kCantLoadTasks, kError, kUnexpectedError},
                    [&] { loadPending(kLoadingStep); });
        scheduleLoading();
    });
}

void TaskListControl::finishLoading() {
    ui::guarded(this, {kCantLoadTasks, kError, kUnexpectedError},
                [&] { loadPending(m_pending.size()); });
}

void TaskListControl::loadTaskList() {
    const ui::WaitCursor wait;
    clearEntries();
    layoutList();
    viewport()->update();
    m_unreadableToReport = true;
    // The load reads the folder as it is now: changes seen before are in it.
    m_folderChanged.stop();
    m_syncPending = false;
    ui::guarded(this, {kCantLoadTasks, kError, kUnexpectedError}, [&] {
        const std::string& folder = m_tasks.tasksFolder();
        watchFolder();
        platform::removeStaleTemporaryFiles(folder, kStaleTemporaryAge);
        std::vector<taskdoc::TaskFile> files = m_tasks.enumerateTaskFiles();
        // The list's order, by keys computed once: comparing the names themselves would cost
        // more than loading the first screen.
        const std::string& locale = m_context.locales.userLocale;
        std::vector<std::pair<std::string, std::size_t>> keys;
        keys.reserve(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            keys.emplace_back(locale::collationKey(locale, files[i].taskName), i);
        }
        std::sort(keys.begin(), keys.end());
        m_pending.reserve(files.size());
        for (const auto& key : keys) {
            m_pending.push_back(std::move(files[key.second]));
        }
        loadPending(kFirstLoad);
    });
    m_offset = 0;
    m_selected = -1;
    m_top = 0;
    layoutList();
    viewport()->update();
    scheduleLoading();
}

std::unique_ptr<TaskListItem> TaskListControl::loadItem(const taskdoc::TaskFile& file) const {
    const bool enabled = file.state == taskdoc::TaskState::Enabled;
    try {
        return makeItem(file.taskName, taskdoc::TaskDocument::open(m_tasks.filePath(file)), enabled,
                        m_context);
    } catch (...) {
        return std::make_unique<UnreadableItem>(file.taskName, enabled,
                                                loadFailureText(m_context.strings));
    }
}

void TaskListControl::removeVanishedItem(int index) {
    const TaskListItem* item = itemAt(index);
    if (!item) {
        return;
    }
    const std::string name = item->name();
    removeItem(index);
    noticeGone(name);
}

void TaskListControl::watchFolder() {
    // A folder made again after it was removed is a new one to watch; the old watch ended with it.
    const QString folder = ui::toQString(m_tasks.tasksFolder());
    if (!m_watcher.directories().contains(folder)) {
        m_watcher.addPath(folder);
    }
}

void TaskListControl::requestFolderSync() {
    m_folderChanged.start();
}

void TaskListControl::syncWithFolder() {
    if (m_holds > 0 || m_loadingStep) {
        m_syncPending = true;
        return;
    }
    m_syncPending = false;
    watchFolder();
    loadPending(m_pending.size());
    // A folder that cannot be listed leaves the list as it is; Refresh says why.
    std::vector<taskdoc::TaskFile> files;
    try {
        files = m_tasks.enumerateTaskFiles();
    } catch (...) {
        return;
    }
    // The list holds one entry per file: a task's name and its state name the file.
    using Key = std::pair<std::string, taskdoc::TaskState>;
    std::set<Key> inFolder;
    std::set<std::string> names;
    for (const taskdoc::TaskFile& file : files) {
        inFolder.emplace(file.taskName, file.state);
        names.insert(file.taskName);
    }
    std::set<Key> listed;
    for (int i = 0; i < count(); ++i) {
        listed.emplace(itemAt(i)->name(), itemAt(i)->state());
    }
    const auto added = std::count_if(files.begin(), files.end(), [&](const taskdoc::TaskFile& f) {
        return !listed.contains(Key{f.taskName, f.state});
    });
    if (static_cast<std::size_t>(added) > kLoadingStep) {
        // Many files at once (a folder copied in): loaded in steps as at the start, so that the
        // console stays quick; the selection goes as after Refresh.
        loadTaskList();
        return;
    }
    listed.clear();
    std::string gone;
    for (int i = count() - 1; i >= 0; --i) {
        const TaskListItem& item = *itemAt(i);
        Key key{item.name(), item.state()};
        if (inFolder.contains(key)) {
            listed.insert(std::move(key));
            continue;
        }
        // A task enabled or disabled by others has only changed its file.
        if (!names.contains(item.name())) {
            gone = item.name();
        }
        removeItem(i);
    }
    for (const taskdoc::TaskFile& file : files) {
        if (!listed.contains(Key{file.taskName, file.state})) {
            insertSorted(loadItem(file));
        }
    }
    // The status line has room for one note: the first of the entries that went.
    if (!gone.empty()) {
        noticeGone(gone);
    }
}

void TaskListControl::noticeGone(const std::string& name) {
    const std::string& format = m_context.strings.string(kTaskFileGone);
    emit notice(ui::toQString(resources::formatMessage(format, {name}).value_or(format)));
}

TaskListControl::FolderChangesHeld::FolderChangesHeld(TaskListControl& list) : m_list(list) {
    ++m_list.m_holds;
}

TaskListControl::FolderChangesHeld::~FolderChangesHeld() {
    if (--m_list.m_holds == 0 && m_list.m_syncPending) {
        m_list.requestFolderSync();
    }
}

}  // namespace bravik::console
