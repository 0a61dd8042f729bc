// file_chooser.h - the console's own "Open File" dialog: one folder at a time, folders first.
#pragma once

#include <string>

#include "console/editors/chooser_listing.h"
#include "console/editors/editor_context.h"
#include "console/editors/editor_dialog.h"

class QListWidget;

namespace bravik::console {

class ChooserHeader;

// The application chooser starts at the root with hidden and system entries left out and lists
// executable files; the sound chooser starts in the folder of the alarm's current sound with
// that sound selected (without one, in the folder of the last sound picked), leaves hidden
// entries out but shows system entries, lists sound files and remembers the folder of the file
// picked. Back (Backspace) goes up a folder and, at the root, closes with Cancel. Open on a file
// closes with Accepted; resultPath() is the file then.
class FileChooser : public EditorDialog {
    Q_OBJECT

public:
    enum class Variant { Applications, Sounds };

    // currentFile: the sound chooser's current sound, a full path; empty for none.
    FileChooser(QWidget* parent, const EditorContext& context, Variant variant,
                const std::string& currentFile = {});
    ~FileChooser() override;

    const std::string& resultPath() const { return m_result; }
    const std::string& folder() const { return m_folder; }
    const ChooserOptions& options() const { return m_options; }
    QListWidget& list() const { return *m_list; }

    // Lists folder (the sound chooser's start folder, a test's folder).
    void showFolder(const std::string& folder);

protected:
    void command(unsigned id) override;
    void preparePopup(QMenu& menu) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void relist();
    // Makes the listed entry of that name current; nothing when none is listed.
    void selectName(const std::string& name);
    void openCurrentItem();
    void back();

    const EditorContext& m_context;
    Variant m_variant;
    ChooserOptions m_options;
    std::string m_folder;
    std::string m_result;
    ChooserHeader* m_header;
    QListWidget* m_list;
};

}  // namespace bravik::console
