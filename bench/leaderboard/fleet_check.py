"""After a load run on a fleet behind a load balancer: races one name's adds through the
balancer, then checks that every service serves the same bytes, that the board holds the
capacity, the highest score of the raced name, and the store's order (equal scores in the
order they were reached).
Usage: fleet_check.py BALANCER_PORT PRIVATE PUBLIC CAPACITY SERVICE_PORT...
  env STORE_ORDER: a shell command printing the store's names in rank order."""
import json
import os
import random
import subprocess
import sys
import time
import urllib.request
from concurrent.futures import ThreadPoolExecutor

balancer, priv, pub, capacity = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
ports = sys.argv[5:]


def get(port, path):
    with urllib.request.urlopen("http://127.0.0.1:%s%s" % (port, path), timeout=10) as r:
        return r.read()


scores = [50000000 + i for i in range(1, 61)]
random.shuffle(scores)
with ThreadPoolExecutor(max_workers=30) as pool:
    replies = list(pool.map(lambda s: get(balancer, "/lb/%s/add/Raced/%d/1" % (priv, s)), scores))
problems = []
if any(r != b"OK" for r in replies):
    problems.append("a raced add was refused")

# Every service takes in the others' adds within a second; allow a little more here.
deadline = time.monotonic() + 3
while True:
    boards = [get(p, "/lb/%s/json" % pub) for p in ports]
    if all(b == boards[0] for b in boards) or time.monotonic() > deadline:
        break
    time.sleep(0.05)
entries = json.loads(boards[0])["dreamlo"]["leaderboard"]["entry"]
names = [e["name"] for e in entries]
scores_seen = [int(e["score"]) for e in entries]
store = subprocess.run(os.environ["STORE_ORDER"], shell=True, capture_output=True, text=True).stdout.split("\n")[:-1]
if any(b != boards[0] for b in boards):
    problems.append("the services serve different boards")
if len(entries) != capacity:
    problems.append("%d entries, not %d" % (len(entries), capacity))
if scores_seen != sorted(scores_seen, reverse=True):
    problems.append("not in score order")
raced = [int(e["score"]) for e in entries if e["name"] == "Raced"]
if raced != [max(scores)]:
    problems.append("the raced name holds %s, not %d" % (raced, max(scores)))
if names != store:
    problems.append("the order differs from the store's (equal scores in the order of reaching)")
ties = len(scores_seen) - len(set(scores_seen))
print("  %s: %d services serve the same %d entries (%d equal-score pairs), the raced name its highest, the store's order"
      % ("met" if not problems else "FAILED", len(ports), len(entries), ties) if not problems else
      "  FAILED: " + "; ".join(problems))
