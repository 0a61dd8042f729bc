// file_chooser.cpp - the console's "Open File" dialog.
#include "console/editors/file_chooser.h"

#include <QAbstractFileIconProvider>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "common/faults.h"
#include "platform/folder_items.h"
#include "platform/settings_store.h"
#include "resources/bravikmc_ids.h"
#include "ui/guarded.h"
#include "ui/menu_builder.h"
#include "ui/text_conversion.h"
#include "ui/wait_cursor.h"

namespace bravik::console {

using namespace resources::ids::bravikmc;

namespace {

// Shows one folder at a time and ends with the full path of the file the user opens. Each change
// of folder or option is first stored in m_folder or m_options, and relist() then rebuilds the
// list, the header and the left soft key from them. Opening an entry either moves into a folder or
// stores the result and accepts. Back takes the opposite way, up to the parent folder, and rejects
// where there is none.
constexpr int kHeaderInset = 2;

bool isBackKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Back || event.key() == Qt::Key_Backspace;
}

}  // namespace

// The strip above the list that names the current folder. A path too long for it loses its
// beginning up to a "/", so that the folders nearest the files stay readable.
class ChooserHeader : public QWidget {
public:
    explicit ChooserHeader(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setPath(const QString& path) {
        m_path = path;
        update();
    }

    // The 4 extra pixels are the inset of 2 above and below the text. The fixed vertical policy
    // makes this the strip's real height, while the width of 100 is only a hint, since the strip
    // expands.
    QSize sizeHint() const override { return {100, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().brush(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        const QRect area =
            rect().adjusted(kHeaderInset, kHeaderInset, -kHeaderInset, -kHeaderInset);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setClipRect(area);
        // The path is shortened at each painting, so a resized window refits it without another
        // setPath(). The text is measured against the inset area: a strip 240 pixels wide leaves
        // 236. The clip cuts off whatever is still too long.
        painter.drawText(
            area, Qt::AlignLeft | Qt::AlignVCenter,
            ui::toQString(fittedTitle(ui::fromQString(m_path), [&](const std::string& text) {
                return fontMetrics().horizontalAdvance(ui::toQString(text)) <= area.width();
            })));
    }

private:
    QString m_path;
};

// The options have to be set before showFolder(), because the listing it makes reads them. The
// context is kept by reference and used by later listings as well.
FileChooser::FileChooser(QWidget* parent, const EditorContext& context, Variant variant,
                         const std::string& currentFile)
    : EditorDialog(parent, context.strings, kFileChooserDialog,
                   variant == Variant::Applications ? kApplicationChooserMenu : kSoundChooserMenu),
      m_context(context),
      m_variant(variant),
      m_header(new ChooserHeader(content())),
      m_list(new QListWidget(content())) {
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_list);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list has the focus and gets the keys first, so Back must be caught before the list
    // handles it.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem*) { runCommand(kDoneCommand); });

    if (variant == Variant::Applications) {
        m_options = {ChooserFilter::Applications, false, false};
        showFolder(std::string());
    } else {
        // Dot files are settings and caches, never the sound the user looks for.
        m_options = {ChooserFilter::Sounds, false, true};
        showFolder(soundChooserStart(context.settings, currentFile));
        // The start folder need not be that of the current sound, and a file of the same name
        // elsewhere must not be selected. The name is what follows the last slash:
        // "/music/bell.oga" gives "bell.oga".
        if (!currentFile.empty() && parentFolder(currentFile) == m_folder) {
            selectName(currentFile.substr(currentFile.rfind('/') + 1));
        }
    }
    m_list->setFocus();
}

FileChooser::~FileChooser() = default;

// The folder is not checked here; one that cannot be read is still kept as current and shown as
// empty.
void FileChooser::showFolder(const std::string& folder) {
    m_folder = folder;
    relist();
}

// Names are compared exactly, including case. When none matches, the first row, made current by
// relist(), stays selected.
void FileChooser::selectName(const std::string& name) {
    for (int row = 0; row < m_list->count(); ++row) {
        if (ui::fromQString(m_list->item(row)->text()) == name) {
            m_list->setCurrentRow(row);
            m_list->scrollToItem(m_list->item(row));
            return;
        }
    }
}

void FileChooser::relist() {
    const ui::WaitCursor wait;
    // Painting is held back until the end, so that the emptied or half-filled list is not seen.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    std::vector<platform::FolderItem> items;
    try {
        items = platform::listFolderItems(listedPath(m_folder));
    } catch (const faults::IFaultBase&) {
        // A folder that cannot be listed shows nothing; Back still leads out of it.
    }
    const QFileIconProvider icons;
    for (const ChooserEntry& entry :
         chooserListing(items, m_options, m_context.locales.userLocale)) {
        const QString name = ui::toQString(entry.name);
        // Giving the list as parent appends the item and hands it over. The next clear() deletes
        // it, so no item pointer may be used after a relist().
        auto* item = new QListWidgetItem(
            entry.folder ? icons.icon(QAbstractFileIconProvider::Folder)
                         : icons.icon(QFileInfo(ui::toQString(childPath(m_folder, entry.name)))),
            name, m_list);
        // The kind of entry travels with the item, so openCurrentItem() need not ask the file
        // system again.
        item->setData(Qt::UserRole, entry.folder);
    }
    const bool any = m_list->count() > 0;
    if (any) {
        m_list->setCurrentRow(0);
        m_list->scrollToTop();
    }
    // An empty listing has nothing to open, so the left key goes away until a later listing has
    // entries.
    setLeftKeyVisible(any);
    m_header->setPath(ui::toQString(folderTitle(m_folder)));
    m_list->setUpdatesEnabled(true);
}

// The three filters replace each other, while hidden and system entries are switched
// independently. Each of these choices lists the folder afresh and so moves the selection back to
// the first row.
void FileChooser::command(unsigned id) {
    switch (id) {
        case kDoneCommand:
            openCurrentItem();
            break;
        case kApplicationsFilter:
            m_options.filter = ChooserFilter::Applications;
            relist();
            break;
        case kSoundsFilter:
            m_options.filter = ChooserFilter::Sounds;
            relist();
            break;
        case kAllFilesFilter:
            m_options.filter = ChooserFilter::AllFiles;
            relist();
            break;
        case kShowHidden:
            m_options.showHidden = !m_options.showHidden;
            relist();
            break;
        case kShowSystem:
            m_options.showSystem = !m_options.showSystem;
            relist();
            break;
        default:
            EditorDialog::command(id);
    }
}

void FileChooser::openCurrentItem() {
    QListWidgetItem* item = m_list->currentItem();
    // Qt keeps the current item and the selection apart, so an item can be current without being
    // highlighted; only a highlighted one is opened.
    if (!item || !item->isSelected()) {
        ui::beep();
        return;
    }
    const std::string name = ui::fromQString(item->text());
    const bool folder = item->data(Qt::UserRole).toBool();
    if (!folder && m_variant == Variant::Sounds) {
        // Only picking a file stores the folder; browsing through folders and then cancelling
        // leaves the remembered one as it was.
        rememberSoundFolder(m_context.settings, m_folder);
    }
    // The path is joined while m_folder is still the listed folder, and name and kind were copied
    // above because showFolder() deletes the item.
    const std::string path = childPath(m_folder, name);
    if (folder) {
        showFolder(path);
        return;
    }
    m_result = path;
    accept();
}

void FileChooser::back() {
    if (const std::optional<std::string> parent = parentFolder(m_folder)) {
        showFolder(*parent);
    } else {
        reject();
    }
}

void FileChooser::preparePopup(QMenu& menu) {
    // The chooser's two variants use different menus, so a command that is not found is skipped.
    // An action must be checkable first, or Qt ignores setChecked().
    const auto check = [&](unsigned id, bool checked) {
        if (QAction* action = ui::findCommand(menu, id)) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
    };
    check(kApplicationsFilter, m_options.filter == ChooserFilter::Applications);
    check(kSoundsFilter, m_options.filter == ChooserFilter::Sounds);
    check(kAllFilesFilter, m_options.filter == ChooserFilter::AllFiles);
    check(kShowHidden, m_options.showHidden);
    check(kShowSystem, m_options.showSystem);
}

bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
    // Back acts when it is released, as the phone's Back key did; its press must not reach the
    // list, whose keyboard search would take it.
    if (watched == m_list &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isBackKey(*key)) {
            // Holding the key down sends repeated releases; leaving those out makes one long press
            // go up a single folder.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) {
                back();
            }
            return true;
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

// Handles Back when the focus is not on the list. A release on the list is consumed by the filter,
// so one key press does not go up twice.
void FileChooser::keyReleaseEvent(QKeyEvent* event) {
    if (isBackKey(*event) && !event->isAutoRepeat()) {
        back();
        return;
    }
    EditorDialog::keyReleaseEvent(event);
}

}  // namespace bravik::console
