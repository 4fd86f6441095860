#!/usr/bin/env python3
"""Opens N connections that send nothing, then times fetches on fresh connections
while they stay open. Prints: idle_open N, then fetch_ms MEDIAN MAX (or a failure)."""
import socket
import sys
import time

host, port, path, count = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
idle = []
for _ in range(count):
    s = socket.create_connection((host, port))
    idle.append(s)
print("idle_open", len(idle))
time.sleep(0.5)  # let the service take them all in

times = []
request = ("GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % (path, host)).encode()
for _ in range(20):
    t0 = time.monotonic()
    s = socket.create_connection((host, port), timeout=30)
    s.sendall(request)
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        print("fetch_failed timeout")
        sys.exit(1)
    s.close()
    if not data.startswith(b"HTTP/1.1 200"):
        print("fetch_failed", data[:40])
        sys.exit(1)
    times.append((time.monotonic() - t0) * 1000)
times.sort()
print("fetch_ms %.2f %.2f" % (times[len(times) // 2], times[-1]))
for s in idle:
    s.close()
