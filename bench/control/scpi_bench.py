#!/usr/bin/python3
"""The control port's costs, as ratios measured in one run against scope --headless on the
virtual instrument:
  - a :WAVeform:DATA? round trip of a 512-point record against a raw loopback echo of the same
    bytes (target: at most 3x), and *IDN? against an echo of its reply (target: at most 2x);
  - a script looping :ACQuire:WAIT? + :WAVeform:DATA? against the records the display took in the
    same time (target: at least 90 %).
Prints the figures; asserts nothing.  Usage: scpi_bench.py BIN_DIR [seconds]"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

BIN = sys.argv[1]
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
ROUNDS = 2000


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Connection:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = b""

    def read_exactly(self, count):
        while len(self.buffer) < count:
            self.buffer += self.sock.recv(65536)
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def read_line(self):
        while b"\n" not in self.buffer:
            self.buffer += self.sock.recv(65536)
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line

    def query(self, text):
        self.sock.sendall(text.encode() + b"\n")
        return self.read_line()

    def block_query(self, text):
        """A definite-length block reply #<n><length><bytes> and its LF."""
        self.sock.sendall(text.encode() + b"\n")
        head = self.read_exactly(2)
        length = int(self.read_exactly(int(head[1:2])))
        data = self.read_exactly(length + 1)
        return data[:-1]


def echo_server(port, reply):
    """For each line received, sends `reply` back: the raw loopback cost of the same bytes."""
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    connection, _ = server.accept()
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    pending = b""
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            _, pending = pending.split(b"\n", 1)
            connection.sendall(reply)
    connection.close()
    server.close()


def echo_round_trip(request, reply, reader):
    """Seconds per round trip of request -> reply through a process of its own."""
    port = free_port()
    child = subprocess.Popen([sys.executable, __file__, "--echo", str(port), reply.hex()])
    time.sleep(0.5)
    connection = Connection(port)
    start = time.perf_counter()
    for _ in range(ROUNDS):
        connection.sock.sendall(request)
        reader(connection)
    elapsed = (time.perf_counter() - start) / ROUNDS
    connection.sock.close()
    child.wait(timeout=10)
    return elapsed


def timed(action):
    start = time.perf_counter()
    for _ in range(ROUNDS):
        action()
    return (time.perf_counter() - start) / ROUNDS


def main():
    tmp = tempfile.mkdtemp(prefix="scpi-bench.")
    env = dict(os.environ, XDG_RUNTIME_DIR=f"{tmp}/run", K740_HOME=f"{tmp}/home")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    os.makedirs(env["K740_HOME"])
    with open(f"{env['K740_HOME']}/SCOPE.INI", "w") as f:
        f.write("[Sweep]\nB_Sweep=On\nSweep_Step=1\n[TimeBase]\nTimeBase=14\n")
    with open(f"{tmp}/signals.txt", "w") as f:
        f.write("A sine frequency=100000 amplitude=0.05\nB sine frequency=50000 amplitude=0.05\n")
    service = subprocess.Popen([f"{BIN}/zulepbd", "--signals", f"{tmp}/signals.txt"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    port = free_port()
    log = open(f"{tmp}/scope.log", "w+")
    scope = subprocess.Popen([f"{BIN}/scope", "--headless", "--control-port", str(port)],
                             env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        for _ in range(150):
            log.seek(0)
            if "listening on" in log.read():
                break
            time.sleep(0.2)
        c = Connection(port)
        c.query(":ACQ:WAIT? 5")
        record = c.block_query(":WAV:DATA?")
        idn = c.query("*IDN?")
        data_trip = timed(lambda: c.block_query(":WAV:DATA?"))
        idn_trip = timed(lambda: c.query("*IDN?"))

        block = b"#3" + str(len(record)).encode() + record + b"\n"
        echo_data = echo_round_trip(b":WAV:DATA?\n", block,
                                    lambda conn: conn.read_exactly(len(block)))
        echo_idn = echo_round_trip(b"*IDN?\n", idn + b"\n", lambda conn: conn.read_line())

        before = int(c.query(":ACQ:COUN?"))
        fetched = 0
        end = time.perf_counter() + SECONDS
        while time.perf_counter() < end:
            if c.query(":ACQ:WAIT? 1") == b"1":
                c.block_query(":WAV:DATA?")
                fetched += 1
        taken = int(c.query(":ACQ:COUN?")) - before

        print(f"record of {len(record)} points")
        print(f":WAV:DATA? round trip {data_trip * 1e6:.0f} us, raw echo of the same bytes "
              f"{echo_data * 1e6:.0f} us: ratio {data_trip / echo_data:.2f} (target <= 3)")
        print(f"*IDN? round trip {idn_trip * 1e6:.0f} us, raw echo {echo_idn * 1e6:.0f} us: "
              f"ratio {idn_trip / echo_idn:.2f} (target <= 2)")
        print(f"WAIT?+DATA? loop for {SECONDS:.0f} s: fetched {fetched} of {taken} records taken: "
              f"{100 * fetched / max(taken, 1):.1f} % (target >= 90 %)")
    finally:
        scope.kill()
        scope.wait()
        service.terminate()
        service.wait()


if __name__ == "__main__":
    if sys.argv[1] == "--echo":
        echo_server(int(sys.argv[2]), bytes.fromhex(sys.argv[3]))
    else:
        main()
