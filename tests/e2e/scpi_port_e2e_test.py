#!/usr/bin/python3
"""scope --headless's control port against clients that misbehave, with raw sockets: binary
garbage, a line over 64 KiB, a client that vanishes in the middle of a long reply, several clients
at once; and --allow on a port listening on every address: a peer from 127.0.0.2 outside the
list 127.0.0.1/32 is logged with its address and closed at once, while 127.0.0.1 is served.

Usage: scpi_port_e2e_test.py BIN_DIR. Exit 77 (skipped) when 127.0.0.2 cannot be used."""
import os
import socket
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1]


def check(condition, text):
    if not condition:
        raise AssertionError(text)
    print("ok:", text)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Client:
    def __init__(self, port, source="127.0.0.1"):
        self.sock = socket.socket()
        self.sock.settimeout(10)
        self.sock.bind((source, 0))
        self.sock.connect(("127.0.0.1", port))
        self.buffer = b""

    def send(self, data):
        self.sock.sendall(data if isinstance(data, bytes) else data.encode())

    def line(self):
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace")

    def query(self, text):
        self.send(text + "\n")
        return self.line()

    def closed_by_peer(self):
        try:
            return self.sock.recv(1) == b""
        except (ConnectionResetError, socket.timeout):
            return False

    def close(self):
        self.sock.close()


def start_scope(tmp, env, arguments):
    log = open(f"{tmp}/scope.log", "w+")
    scope = subprocess.Popen([f"{BIN}/scope", "--headless"] + arguments, env=env,
                             stdout=subprocess.DEVNULL, stderr=log)
    deadline = time.time() + 30
    while time.time() < deadline:
        log.seek(0)
        if "control port: listening on" in log.read():
            return scope, log
        if scope.poll() is not None:
            break
        time.sleep(0.2)
    log.seek(0)
    raise AssertionError("scope did not start its control port:\n" + log.read())


def log_text(log):
    log.seek(0)
    return log.read()


def main():
    try:
        with socket.socket() as probe:
            probe.bind(("127.0.0.2", 0))
    except OSError:
        print("skipped: 127.0.0.2 cannot be bound")
        return 77
    tmp = tempfile.mkdtemp(prefix="scpi-port.", dir=os.environ.get("K740_TEST_TMP", "/tmp"))
    env = dict(os.environ, XDG_RUNTIME_DIR=f"{tmp}/run", K740_HOME=f"{tmp}/home")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    os.makedirs(env["K740_HOME"])
    port = free_port()
    # No instrument: the simulation answers, which is all the port needs.
    scope, log = start_scope(tmp, env, ["--control-port", str(port), "--control-listen", "0.0.0.0",
                                        "--allow", "127.0.0.1/32"])
    try:
        check("warning" not in log_text(log), "no open-port warning with an allow list")

        refused = Client(port, "127.0.0.2")
        check(refused.closed_by_peer(), "a client from 127.0.0.2 is closed at once")
        refused.close()
        time.sleep(0.3)
        check("refused client from 127.0.0.2" in log_text(log), "and logged with its address")

        first, second = Client(port), Client(port)
        check(first.query("*IDN?").startswith("k740,"), "127.0.0.1 is served")
        first.send(":CHAN1:SCAL 0.2\n")
        check(second.query(":CHAN1:SCAL?") == "0.2", "a second client sees the first one's setting")

        garbage = bytes(range(256)) * 64
        first.send(garbage + b"\n")
        check(first.query(":SYST:ERR?").startswith("-"), "binary garbage gives an error entry")
        check(first.query(":CHAN1:SCAL?") == "0.2", "and changes nothing")

        vanishing = Client(port)
        vanishing.send(":WAV:FORM ASC\n" + ":WAV:DATA?;" * 200 + "*IDN?\n")
        vanishing.close()  # gone before the reply is read
        check(second.query("*OPC?") == "1", "a client vanishing mid-reply leaves the port serving")

        long_line = Client(port)
        long_line.send(b"A" * (64 * 1024 + 10))
        check(long_line.closed_by_peer(), "a line over 64 KiB closes its connection")
        long_line.close()
        check(second.query("*IDN?").startswith("k740,"), "the other clients are served on")
        check(scope.poll() is None, "scope still runs")
        first.close()
        second.close()
    except Exception:
        print("scope's standard error:\n" + log_text(log))
        raise
    finally:
        scope.kill()
        scope.wait()

    # Listening beyond loopback without an allow list warns at start.
    scope, log = start_scope(tmp, env, ["--control-port", str(free_port()),
                                        "--control-listen", "0.0.0.0"])
    scope.kill()
    scope.wait()
    check("warning: listening on 0.0.0.0 without --allow" in log_text(log),
          "an open port without an allow list warns")
    return 0


if __name__ == "__main__":
    sys.exit(main())
