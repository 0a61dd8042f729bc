// alarm_look.cpp - colours, picture and message of the alarm window.
#include "reminder/alarm_look.h"

#include <QPainter>
#include <algorithm>

namespace bravik::reminder {

QColor pictureColour(const QColor& alert) {
    if (765 - alert.red() - alert.green() - alert.blue() < 30) {
        return QColor(0xE0, 0xE0, 0xE0);
    }
    const auto brighter = [](int channel) { return channel > 223 ? 255 : channel + 32; };
    return QColor(brighter(alert.red()), brighter(alert.green()), brighter(alert.blue()));
}

AlarmColours systemColours(const QPalette& palette) {
    const QColor alert = palette.color(QPalette::Active, QPalette::Window);
    return {alert, pictureColour(alert), palette.color(QPalette::Active, QPalette::WindowText)};
}

AlarmColours themeColours(const QPalette& palette, const std::optional<QColor>& alertWindow) {
    AlarmColours colours = systemColours(palette);
    // A transparent alert colour would leave the window unpainted: the system's stays.
    if (alertWindow && alertWindow->isValid() && alertWindow->alpha() != 0) {
        colours.alert = *alertWindow;
        colours.picture = pictureColour(colours.alert);
    }
    return colours;
}

QImage loadAlarmPicture(std::span<const unsigned char> bytes) {
    QImage image;
    if (bytes.empty() || !image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) {
        return {};
    }
    // A PBM's 1 bits are its ink; Qt reads them as colour index 1.
    return image.convertToFormat(QImage::Format_Mono);
}

QPoint picturePosition(const QSize& client) {
    return {client.width() > kPictureWidth ? (client.width() - kPictureWidth) / 2 : 0,
            client.height() > kPictureHeight ? (client.height() - kPictureHeight) / 2 : 0};
}

void paintAlarm(QPainter& painter, const QSize& client, const AlarmColours& colours,
                const QImage& picture, const QString& message) {
    painter.fillRect(QRect(QPoint(0, 0), client), colours.alert);
    if (!picture.isNull()) {
        QImage tinted = picture;
        tinted.setColorCount(2);
        tinted.setColor(0, colours.picture.rgb());
        tinted.setColor(1, colours.alert.rgb());
        painter.drawImage(picturePosition(client), tinted);
    }
    if (message.isEmpty()) {
        return;
    }
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRect available(kMessageMargin, 0, std::max(client.width() - 2 * kMessageMargin, 0),
                          client.height());
    const QRect measured = painter.fontMetrics().boundingRect(available, kFlags, message);
    const QRect block((client.width() - measured.width()) / 2,
                      (client.height() - measured.height()) / 2, measured.width(),
                      measured.height());
    painter.setPen(colours.text);
    painter.drawText(block, kFlags, message);
}

}  // namespace bravik::reminder
