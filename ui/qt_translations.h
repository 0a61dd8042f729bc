// qt_translations.h - Qt's own texts (the standard buttons of message boxes and dialogs) in the
// interface language.
#pragma once

#include "common/locale.h"

namespace bravik::ui {

// Installs Qt's "qtbase" catalogue of the language from Qt's translations folder, in place of one
// installed before; English needs none. False when the language has no catalogue there, and the
// standard buttons stay English.
bool installQtTranslations(locale::LangId language);

}  // namespace bravik::ui
