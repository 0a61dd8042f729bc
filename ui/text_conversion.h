// text_conversion.h - UTF-8 text of the core libraries to Qt's strings and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace bravik::ui {

QString toQString(std::string_view text);
std::string fromQString(const QString& text);

}  // namespace bravik::ui
