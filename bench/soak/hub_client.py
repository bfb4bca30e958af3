#!/usr/bin/env python3
"""Connects to signalhub again and again: each time takes three full-memory records (Data, length
code 63), unpacks their trace blocks with Python's zlib and drops the connection. Prints the
server's resident memory and open descriptors after 10 connections and after all of them.
Usage: hub_client.py HOST PORT CONNECTIONS SERVER_PID"""
import os
import socket
import struct
import sys
import zlib

OP_DATA = 35
FULL_MEMORY = 63
RECORD_BYTES = FULL_MEMORY * 512


def receive(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("the server closed the connection")
        data += chunk
    return data


def take_record(sock, sequence):
    """Polls Data until a record arrives; returns the two unpacked traces."""
    poll = 0
    for _ in range(1000):
        sock.sendall(struct.pack("<BBHB", OP_DATA, sequence, FULL_MEMORY, poll))
        op, _, status = struct.unpack("<BBH", receive(sock, 4))
        receive(sock, 3)  # result byte, phase, interleave factor
        if op != OP_DATA:
            raise ValueError("reply to opcode %d" % op)
        if status == 2:
            header = receive(sock, 10)
            length_a, length_b = struct.unpack("<II", header[2:10])
            traces = [zlib.decompress(receive(sock, n)) for n in (length_a, length_b)]
            if any(len(t) != RECORD_BYTES for t in traces):
                raise ValueError("a trace unpacked to %s bytes" % [len(t) for t in traces])
            return traces
        poll = 0 if status == 5 else status
    raise TimeoutError("no record in 1000 polls")


def usage(pid):
    with open("/proc/%d/status" % pid) as status:
        fields = dict(line.split(":", 1) for line in status)
    rss = int(fields["VmRSS"].split()[0])
    fds = len(os.listdir("/proc/%d/fd" % pid))
    return rss, fds, int(fields["Threads"])


def main():
    host, port, connections, pid = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    print("%12s %10s %5s %8s" % ("connections", "rss KiB", "fds", "threads"))
    print("%12d %10d %5d %8d" % ((0,) + usage(pid)))
    for n in range(1, connections + 1):
        with socket.create_connection((host, port), timeout=20) as sock:
            for _ in range(3):
                take_record(sock, 0)
        if n in (10, connections) or n % 100 == 0:
            print("%12d %10d %5d %8d" % ((n,) + usage(pid)), flush=True)


if __name__ == "__main__":
    main()
