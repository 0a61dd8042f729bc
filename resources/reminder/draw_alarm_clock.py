#!/usr/bin/env python3
# draw_alarm_clock.py - draws the alarm window's picture, alarm_clock.pbm: an alarm clock of
# 100 x 113 pixels, 1 bit each. A 1 bit is background (the window paints it in the alert
# colour), a 0 bit is the clock (painted in the picture colour). Run it from this folder after
# changing the drawing.
import math

WIDTH, HEIGHT = 100, 113
CX, CY = 50, 63          # centre of the face
FACE, RING = 38.0, 5.0   # outer radius of the face, width of its rim


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def hand(px, py, clock_position, length, width):
    # clock_position in hours, 0 = 12 o'clock, turning clockwise.
    angle = clock_position / 12.0 * 2 * math.pi
    tip_x, tip_y = CX + length * math.sin(angle), CY - length * math.cos(angle)
    return segment_distance(px, py, CX, CY, tip_x, tip_y) <= width / 2


def is_clock(px, py):
    r = math.hypot(px - CX, py - CY)
    if FACE - RING <= r <= FACE:
        return True
    if r < FACE - RING:
        for hour in range(12):
            angle = hour / 12.0 * 2 * math.pi
            inner = 24.0 if hour % 3 == 0 else 27.0
            a = (CX + inner * math.sin(angle), CY - inner * math.cos(angle))
            b = (CX + 30.0 * math.sin(angle), CY - 30.0 * math.cos(angle))
            if segment_distance(px, py, *a, *b) <= (1.6 if hour % 3 == 0 else 1.1):
                return True
        # Ten past ten, the hands open like a smile.
        return (r <= 3.5 or hand(px, py, 10 + 10 / 60.0, 15.0, 4.0)
                or hand(px, py, 2.0, 27.0, 3.0))
    # The bells: caps of two disks, kept clear of the rim by a gap.
    if r > FACE + 3.0:
        for bx in (21.0, 79.0):
            if math.hypot(px - bx, py - 25.0) <= 16.0:
                return True
    # The hammer between the bells, the handle on top, the feet.
    if segment_distance(px, py, 50, 22, 50, 11) <= 2.0 and r > FACE + 3.0:
        return True
    if segment_distance(px, py, 38, 7, 62, 7) <= 2.5:
        return True
    for foot in ((32, 96, 20, 110), (68, 96, 80, 110)):
        if segment_distance(px, py, *foot) <= 3.5 and r > FACE + 2.5:
            return True
    return False


def main():
    rows = bytearray()
    for y in range(HEIGHT):
        byte, bits = 0, 0
        for x in range(WIDTH):
            # Sample the pixel's centre; 1 is background.
            byte = (byte << 1) | (0 if is_clock(x + 0.5, y + 0.5) else 1)
            bits += 1
            if bits == 8:
                rows.append(byte)
                byte, bits = 0, 0
        if bits:
            rows.append(byte << (8 - bits))
    with open("alarm_clock.pbm", "wb") as out:
        out.write(b"P4\n# Bravik alarm clock\n%d %d\n" % (WIDTH, HEIGHT))
        out.write(bytes(rows))


if __name__ == "__main__":
    main()
