#!/usr/bin/env python3
"""Sends one request whose head is MEGABYTES of 8 KB header lines, on CONNS connections
at once. Prints each connection's outcome: the status line, or how it ended."""
import socket
import sys
import threading

host, port, path, megabytes, conns = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
line = b"X-Filler: " + b"a" * (8 * 1024 - 12) + b"\r\n"
outcomes = []


def flood():
    s = socket.create_connection((host, port), timeout=30)
    sent = 0
    try:
        s.sendall(("GET %s HTTP/1.1\r\nHost: %s\r\n" % (path, host)).encode())
        while sent < megabytes * 1024 * 1024:
            s.sendall(line * 16)
            sent += len(line) * 16
        s.sendall(b"\r\n")
        reply = s.recv(200)
        outcomes.append(reply.split(b"\r\n")[0].decode() or "closed")
    except (BrokenPipeError, ConnectionResetError):
        try:
            reply = s.recv(200)
        except OSError:
            reply = b""
        outcomes.append((reply.split(b"\r\n")[0].decode() or "reset") + " after %d MB" % (sent // (1024 * 1024)))
    except socket.timeout:
        outcomes.append("timeout")
    s.close()


threads = [threading.Thread(target=flood) for _ in range(conns)]
for t in threads:
    t.start()
for t in threads:
    t.join()
for o in outcomes:
    print("flood", o)
