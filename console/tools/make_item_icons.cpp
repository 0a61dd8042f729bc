// make_item_icons.cpp - draws the task list's item icons into the PNG strips that the console's
// resources hold: four square images side by side (enabled task, disabled task, enabled alarm,
// disabled alarm), at 24 and 32 pixels. Run once after changing a drawing:
//   bravikmc-make-item-icons resources/bravikmc
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Paints both strips from shapes given as fractions of a cell's width, so the same drawing
// functions serve either size. For each size main calls makeStrip, which walks four square cells,
// lays a coloured rounded tile in each and draws a white check mark or alarm clock over it. The
// drawing functions share one painter, and each sets its own pen and brush, so none relies on what
// the one before it left behind.
const QColor kGreen(0x2e, 0x9d, 0x3a);
const QColor kGrey(0x8c, 0x8c, 0x8c);
const QColor kOrange(0xf0, 0x8a, 0x00);

void drawBackground(QPainter& painter, const QRectF& cell, const QColor& colour) {
    // At 24 pixels the inset is 1.5 and the corner radius 4.8; at 32 pixels they are 2 and 6.4.
    // Neighbouring tiles thus keep a transparent gap of 3 or 4 pixels.
    const qreal inset = cell.width() / 16;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(cell.adjusted(inset, inset, -inset, -inset), cell.width() / 5,
                            cell.width() / 5);
}

void drawCheckMark(QPainter& painter, const QRectF& cell) {
    const qreal s = cell.width();
    QPen pen(Qt::white, s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(cell.left() + s * 0.25, cell.top() + s * 0.52);
    path.lineTo(cell.left() + s * 0.43, cell.top() + s * 0.70);
    path.lineTo(cell.left() + s * 0.76, cell.top() + s * 0.32);
    painter.drawPath(path);
}

void drawAlarmClock(QPainter& painter, const QRectF& cell) {
    const qreal s = cell.width();
    // The centre sits a little below the middle to leave room for the bells, whose upper edge
    // comes to about 0.2 of the cell's height.
    const QPointF centre(cell.left() + s * 0.5, cell.top() + s * 0.54);
    const qreal radius = s * 0.26;
    // Bells on top, then the face with its two hands.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(centre.x() - radius * 0.85, centre.y() - radius * 0.95), s * 0.09,
                        s * 0.09);
    painter.drawEllipse(QPointF(centre.x() + radius * 0.85, centre.y() - radius * 0.95), s * 0.09,
                        s * 0.09);
    // The bells above are filled without an outline; from here on everything is stroked without a
    // fill, so the tile's colour shows through the face.
    QPen pen(Qt::white, s / 14, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.drawLine(centre, QPointF(centre.x(), centre.y() - radius * 0.65));
    painter.drawLine(centre, QPointF(centre.x() + radius * 0.5, centre.y()));
    // Feet.
    painter.drawLine(QPointF(centre.x() - radius * 0.7, centre.y() + radius * 0.75),
                     QPointF(centre.x() - radius, centre.y() + radius * 1.15));
    painter.drawLine(QPointF(centre.x() + radius * 0.7, centre.y() + radius * 0.75),
                     QPointF(centre.x() + radius, centre.y() + radius * 1.15));
}

bool makeStrip(int size, const QString& path) {
    QImage image(size * 4, size, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so it must be cleared before the
    // tiles, which leave their corners uncovered, are painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor backgrounds[] = {kGreen, kGrey, kOrange, kGrey};
    for (int index = 0; index < 4; ++index) {
        const QRectF cell(index * size, 0, size, size);
        drawBackground(painter, cell, backgrounds[index]);
        // The order must match the backgrounds array: cells 0 and 1 are the task pair, 2 and 3 the
        // alarm pair.
        if (index < 2) {
            drawCheckMark(painter, cell);
        } else {
            drawAlarmClock(painter, cell);
        }
    }
    painter.end();
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    // Built before the argument count is tested, because Qt removes its own options from argc and
    // argv.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bravikmc-make-item-icons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // If the 24 pixel strip fails, the 32 pixel one is not tried. The folder must exist already,
    // as saving an image does not create it.
    const bool made = makeStrip(24, folder + "/item_icons_24.png") &&
                      makeStrip(32, folder + "/item_icons_32.png");
    return made ? 0 : 1;
}
