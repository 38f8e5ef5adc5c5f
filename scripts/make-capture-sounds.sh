#!/usr/bin/env bash
# Writes the camera sheet's two sounds into resources/: the countdown's step
# beep (iSightSound.wav) and the shutter of the snapshot (CaptureEndSound.wav),
# 16-bit mono PCM at 22050 Hz.
set -euo pipefail
cd "$(dirname "$0")/../resources"
python3 - <<'PY'
import math, random, struct, wave

RATE = 22050

def write(name, samples):
    with wave.open(name, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))

def beep(seconds=0.12, frequency=1320.0):
    count = int(RATE * seconds)
    for n in range(count):
        t = n / RATE
        envelope = min(1.0, n / 200) * min(1.0, (count - n) / 600)
        yield 0.5 * envelope * math.sin(2 * math.pi * frequency * t)

def shutter(seconds=0.18):
    # Two short clicks of filtered noise, the second softer.
    noise = random.Random(7)
    count = int(RATE * seconds)
    last = 0.0
    for n in range(count):
        t = n / RATE
        click = math.exp(-t * 90) + 0.6 * math.exp(-max(0.0, t - 0.07) * 120) * (t >= 0.07)
        last = 0.6 * last + 0.4 * (noise.random() * 2 - 1)
        yield 0.8 * click * last

write("iSightSound.wav", beep())
write("CaptureEndSound.wav", shutter())
PY
