// alarm_look.cpp - colours, picture and message of the alarm window.
#include "reminder/alarm_look.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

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

namespace {

// The message grows smaller, down to this share of the window's font, to fit the window.
constexpr double kSmallestScale = 0.7;
constexpr double kScaleStep = 0.1;

// The message laid out at scale of font, wrapped to width: at word boundaries, and anywhere in a
// word (a long path) that is wider than the line. Each paragraph runs in its own direction, so
// right-to-left text starts at the right.
void layOut(QTextDocument& document, const QFont& font, double scale, int width,
            const QString& message) {
    QFont scaled = font;
    if (font.pointSizeF() > 0) {
        scaled.setPointSizeF(font.pointSizeF() * scale);
    } else {
        scaled.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    }
    document.setDocumentMargin(0);
    document.setDefaultFont(scaled);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    document.setDefaultTextOption(option);
    document.setPlainText(message);
    document.setTextWidth(width);
}

int messageWidth(const QSize& client) {
    return std::max(client.width() - 2 * kMessageMargin, 1);
}

}  // namespace

int alarmHeight(const QFont& font, int width, const QString& message) {
    if (message.isEmpty()) {
        return 0;
    }
    QTextDocument document;
    layOut(document, font, kSmallestScale, messageWidth({width, 0}), message);
    return static_cast<int>(std::ceil(document.size().height()));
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
    // The largest size at which the whole message fits; at the smallest one a message that is
    // still too long starts at the top, so its first words show and the rest scrolls.
    const int width = messageWidth(client);
    double scale = 1.0;
    int blockWidth = width;
    for (;; scale -= kScaleStep) {
        QTextDocument trial;
        layOut(trial, painter.font(), scale, width, message);
        blockWidth = std::min(width, static_cast<int>(std::ceil(trial.idealWidth())));
        if (trial.size().height() <= client.height() || scale < kSmallestScale + 0.01) {
            break;
        }
    }
    // The lines form a block as wide as the longest, centred in the window.
    QTextDocument document;
    layOut(document, painter.font(), scale, blockWidth, message);
    const int height = static_cast<int>(std::ceil(document.size().height()));
    const QPoint at((client.width() - blockWidth) / 2, std::max(0, (client.height() - height) / 2));
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, colours.text);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace bravik::reminder
