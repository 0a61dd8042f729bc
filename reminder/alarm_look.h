// alarm_look.h - how the alarm window looks: its colours, where the picture and the message go,
// and the painting itself, apart from the window so that tests paint into an image.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <optional>
#include <span>

class QFont;
class QPainter;

namespace bravik::reminder {

// The picture is an alarm clock of this size, one bit a pixel.
inline constexpr int kPictureWidth = 100;
inline constexpr int kPictureHeight = 113;
// The message keeps this distance from the left and right edges.
inline constexpr int kMessageMargin = 5;

struct AlarmColours {
    QColor alert;    // the background
    QColor picture;  // the clock drawn on it
    QColor text;     // the message
};

// The picture's colour from the background: light grey on a nearly white background (the sum
// of its channels within 30 of white), else each channel 32 brighter, at most 255.
QColor pictureColour(const QColor& alert);

// Without a home-screen scheme the window takes the system's colours: the window colour as the
// background and the window text colour for the message.
AlarmColours systemColours(const QPalette& palette);
// With a home-screen scheme that names an alert colour ("COLOR_ALERTWINDOW") the background is
// that colour and the picture follows it; the message keeps the system's window text colour.
AlarmColours themeColours(const QPalette& palette, const std::optional<QColor>& alertWindow);

// The picture resource (a PBM file) as a one-bit image whose 1 bits are background and 0 bits
// the clock; a null image when the bytes are not a picture.
QImage loadAlarmPicture(std::span<const unsigned char> bytes);

// Where the picture goes in a client area: centred, or at the left or top edge when the area is
// narrower or lower than the picture.
QPoint picturePosition(const QSize& client);

// The height an area of width needs to show all of message at the smallest size paintAlarm
// draws it (font scaled down); 0 for no message.
int alarmHeight(const QFont& font, int width, const QString& message);

// Paints the window's client area: the background, the picture (when not null) with its 1 bits
// in the alert colour and its 0 bits in the picture colour, and the message, wrapped to the
// width less the margins (inside a word too long for a line), its lines aligned to the start
// of their paragraph's direction in a block centred in the area. A message too tall for the
// area is drawn smaller, down to 70 % of the painter's font, and then from the top.
void paintAlarm(QPainter& painter, const QSize& client, const AlarmColours& colours,
                const QImage& picture, const QString& message);

}  // namespace bravik::reminder
