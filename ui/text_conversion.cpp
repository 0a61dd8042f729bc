// text_conversion.cpp - UTF-8 text of the core libraries to Qt's strings and back.
#include "ui/text_conversion.h"

#include <QByteArray>

namespace bravik::ui {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace bravik::ui
