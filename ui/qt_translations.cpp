// qt_translations.cpp - Qt's own texts in the interface language.
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "ui/text_conversion.h"

namespace bravik::ui {

// Keeps the current translator in a static, because installTranslator does not take ownership and
// the object must outlive this call. The old one is removed before the new one loads, so after a
// failure neither is installed.
bool installQtTranslations(locale::LangId language) {
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(toQString(locale::localeOf(language))), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    installed = std::move(translator);
    return true;
}

}  // namespace bravik::ui
