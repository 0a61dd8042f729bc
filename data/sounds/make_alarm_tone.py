#!/usr/bin/env python3
"""make_alarm_tone.py - writes alarm-tone.wav, the alarm tone that Bravik rings when neither an
alarm's own sound nor the clock sound can be played.

Four short beeps of a 988 Hz sine (B5), each faded in and out over 5 ms so that it does not
click, then a pause; the reminder plays it in a loop. Mono, 16-bit, 22050 Hz. Run it from any
folder: python3 make_alarm_tone.py [output.wav]
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
FREQUENCY = 988.0
AMPLITUDE = 0.7
BEEPS = 4
BEEP_SECONDS = 0.15
GAP_SECONDS = 0.10
PAUSE_SECONDS = 0.60
FADE_SECONDS = 0.005


def beep():
    count = int(BEEP_SECONDS * RATE)
    fade = int(FADE_SECONDS * RATE)
    samples = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(AMPLITUDE * envelope * math.sin(2 * math.pi * FREQUENCY * i / RATE))
    return samples


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone():
    samples = []
    for _ in range(BEEPS):
        samples += beep() + silence(GAP_SECONDS)
    return samples + silence(PAUSE_SECONDS)


def main():
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "alarm-tone.wav")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(s * 32767)) for s in tone()))


if __name__ == "__main__":
    main()
