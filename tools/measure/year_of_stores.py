#!/usr/bin/env python3
"""Writes the stores of a laptop that ran Brightwell for a year into FOLDER (the program's data
folder, $XDG_DATA_HOME/Brightwell): a health sample a day in "history.json", the 50 newest hot
episodes in "heatlog.json", the 50 newest sleeps in "sleepdrain.json" and the charge timeline's
last seven days and a bit in "timeline.jsonl" (a sample every five minutes, and every minute while
the charge moves, with the three busiest applications on battery). With --prune-due the timeline's
oldest line lies more than eight days back, so the launch rewrites the file. With --days N the
laptop ran it for the last N days only: as many health samples, the episodes and sleeps of those
days, and a timeline of at most the seven days and a bit.
  tools/measure/year_of_stores.py FOLDER [--prune-due] [--now UNIX-SECONDS] [--days N]
"""
import argparse
import json
import os
import random
import uuid

REFERENCE = 978307200  # 2001-01-01 00:00:00 UTC in Unix seconds
DAY = 86400
APPS = ["Firefox", "Thunderbird", "Code", "Slack", "Spotify", "Terminal", "Files", "Zoom"]


def compact(value):
    return json.dumps(value, separators=(",", ":"), sort_keys=True)


def history(now, rng, days):
    samples, cycles, capacity = [], 180, 5103
    for day in range(days, 0, -1):
        cycles += rng.choice([0, 1, 1])
        capacity -= rng.choice([0, 0, 1, 2])
        samples.append({"date": now - day * DAY + 43200.0, "healthPercent": round(capacity * 100 / 5600),
                        "cycleCount": cycles, "maxCapacitymAh": capacity})
    return samples


def heat(now, rng, days):
    events = []
    for n in range(50):
        if n * 7 + 1 > days:
            break
        event = {"id": str(uuid.UUID(int=rng.getrandbits(128))).upper(), "date": now - (n * 7 + 1) * DAY,
                 "peakTempC": round(40 + rng.random() * 6, 1), "wasCharging": n % 3 == 0}
        if n % 4:
            event["topProcess"] = rng.choice(APPS)
        events.append(event)
    return events


def sleeps(now, rng, days):
    sessions = []
    for n in range(min(50, days)):
        wake = now - (n + 1) * DAY + 7 * 3600
        culprits = [{"name": rng.choice(APPS), "heldSeconds": float(rng.randint(30, 900)),
                     "assertion": "PreventSystemSleep"} for _ in range(n % 4)]
        sessions.append({"id": str(uuid.UUID(int=rng.getrandbits(128))).upper(), "sleepAt": wake - 8 * 3600,
                         "wakeAt": wake, "sleepPercent": 80, "wakePercent": 80 - rng.randint(1, 12),
                         "pluggedAtSleep": False, "pluggedAtWake": False, "darkWakes": rng.randint(0, 30),
                         "culprits": culprits})
    return sessions


def timeline(now, rng, days):
    lines, t, pct, plugged = [], now - days * DAY, 80, False
    while t < now:
        charging = plugged and pct < 100
        sample = {"t": t, "pct": pct, "plugged": plugged, "charging": charging,
                  "watts": round(rng.uniform(18, 60) if charging else -rng.uniform(4, 14), 1)}
        if not plugged:
            sample["apps"] = [{"name": name, "wh": round(rng.uniform(0.01, 2), 3)}
                              for name in rng.sample(APPS, 3)]
        lines.append(compact(sample))
        if plugged:
            pct = min(100, pct + 2)
            t += 60 if pct < 100 else 300
            if pct == 100 and rng.random() < 0.05:
                plugged = False
        else:
            pct -= 2 if rng.random() < 0.4 else 0
            t += 60 if rng.random() < 0.4 else 300
            if pct <= 20:
                plugged = True
    return "".join(line + "\n" for line in lines)


def write(path, text):
    with open(path + ".new", "w") as file:
        file.write(text)
    os.replace(path + ".new", path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--prune-due", action="store_true")
    parser.add_argument("--now", type=float)
    parser.add_argument("--days", type=int, default=365)
    arguments = parser.parse_args()
    import time
    now = (arguments.now or time.time()) - REFERENCE
    rng = random.Random(2024)
    os.makedirs(arguments.folder, exist_ok=True)
    days = max(1, arguments.days)
    write(arguments.folder + "/history.json", compact(history(now, rng, days)))
    write(arguments.folder + "/heatlog.json", compact(heat(now, rng, days)))
    write(arguments.folder + "/sleepdrain.json", compact(sleeps(now, rng, days)))
    write(arguments.folder + "/timeline.jsonl", timeline(now, rng, 8.5 if arguments.prune_due else min(7.9, days)))


main()
