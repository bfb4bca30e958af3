#!/usr/bin/python3
"""scope --headless with its control port, driven through PyVISA's pure-Python backend, on the
virtual instrument with a known sine on each channel: the script sets range and time base, reads
the preamble and the data, and finds peak-to-peak voltage and frequency; bad commands give their
error-queue entry, change nothing, and the next command works; SIGTERM ends the program as File >
Exit does, with the script's settings kept.

Usage: scpi_pyvisa_e2e_test.py BIN_DIR. Exit 77 (skipped) without PyVISA, pyvisa-py or NumPy."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
    import pyvisa
    import pyvisa_py  # noqa: F401  (the backend '@py' needs it)
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

BIN = sys.argv[1]
SIGNAL_A = (1000.0, 1.0)  # frequency (Hz), amplitude (V peak)
SIGNAL_B = (2500.0, 0.4)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def frequency(volts, dt):
    """Frequency from the rising crossings of the mean, interpolated between samples."""
    level = (volts.max() + volts.min()) / 2
    v = volts - level
    crossings = [i + v[i] / (v[i] - v[i + 1])
                 for i in range(len(v) - 1) if v[i] < 0 <= v[i + 1]]
    assert len(crossings) >= 3, f"too few crossings: {crossings}"
    return (len(crossings) - 1) / ((crossings[-1] - crossings[0]) * dt)


def check(condition, text):
    if not condition:
        raise AssertionError(text)
    print("ok:", text)


def main():
    tmp = tempfile.mkdtemp(prefix="scpi-pyvisa.", dir=os.environ.get("K740_TEST_TMP", "/tmp"))
    env = dict(os.environ, XDG_RUNTIME_DIR=f"{tmp}/run", K740_HOME=f"{tmp}/home")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    os.makedirs(env["K740_HOME"])
    with open(f"{tmp}/signals.txt", "w") as f:
        f.write(f"A sine frequency={SIGNAL_A[0]} amplitude={SIGNAL_A[1]}\n")
        f.write(f"B sine frequency={SIGNAL_B[0]} amplitude={SIGNAL_B[1]}\n")
    service = subprocess.Popen([f"{BIN}/zulepbd", "--signals", f"{tmp}/signals.txt"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    scope = None
    try:
        for _ in range(50):
            if subprocess.run([f"{BIN}/zulepbd", "--status"], env=env,
                              capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        port = free_port()
        errors = open(f"{tmp}/scope.log", "w+")
        scope = subprocess.Popen([f"{BIN}/scope", "--headless", "--control-port", str(port)],
                                 env=env, stdout=subprocess.DEVNULL, stderr=errors)
        deadline = time.time() + 30
        while time.time() < deadline:
            errors.seek(0)
            if f"listening on 127.0.0.1:{port}" in errors.read():
                break
            check(scope.poll() is None, "scope runs")
            time.sleep(0.2)

        rm = pyvisa.ResourceManager("@py")
        inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                                read_termination="\n", write_termination="\n", timeout=10000)
        idn = inst.query("*IDN?").split(",")
        check(len(idn) == 4 and idn[0] == "k740", f"*IDN? names maker, model, serial, version: {idn}")

        inst.write(":CHAN1:SCAL 0.5;:CHAN2:SCAL 0.2;:TIM:SCAL 1e-3")
        check(inst.query(":CHAN1:SCAL?;:CHAN2:SCAL?;:TIM:SCAL?") == "0.5;0.2;0.001",
              "range and time base as set")
        # The record in progress was taken with the old settings: the second one is new.
        for _ in range(2):
            check(inst.query(":ACQ:WAIT? 5") == "1", "a record arrives")

        for channel, (hz, amplitude) in ((1, SIGNAL_A), (2, SIGNAL_B)):
            inst.write(f":WAV:SOUR CHAN{channel};:WAV:FORM BYTE")
            points, xinc, xorig, yinc, yorig, yref = (
                float(x) for x in inst.query(":WAV:PRE?").split(","))
            levels = inst.query_binary_values(":WAV:DATA?", datatype="B", container=np.array,
                                              header_fmt="ieee")
            check(len(levels) == points == 512, f"CHAN{channel}: {len(levels)} of {points} points")
            volts = (levels - yref) * yinc + yorig
            vpp = volts.max() - volts.min()
            check(abs(vpp - 2 * amplitude) <= yinc,
                  f"CHAN{channel}: Vpp {vpp:.4f} V, the signal's {2 * amplitude} V within one "
                  f"level ({yinc} V)")
            f = frequency(volts, xinc)
            check(abs(f - hz) <= 0.005 * hz, f"CHAN{channel}: {f:.2f} Hz, the signal's {hz} Hz "
                                             "within 0.5 %")
            inst.write(":WAV:FORM ASC")
            ascii_volts = np.array([float(x) for x in inst.query(":WAV:DATA?").split(",")])
            check(len(ascii_volts) == 512, "ASCii data has every point")

        for bad, code in ((":CHAN1:SCAL 1000", "-222"), (":TIMEBASE:FOO 1", "-113"),
                          (":TRIG:SLOP SIDEWAYS", "-224"), ("\x01\x7f garbage", "-102")):
            inst.write(bad)
            entry = inst.query(":SYST:ERR?")
            check(entry.startswith(code + ","), f"{bad!r} gives {entry}")
            check(inst.query(":CHAN1:SCAL?") == "0.5", "and changes nothing")
        check(inst.query(":SYST:ERR?") == '0,"No error"', "the queue is empty again")
        check(inst.query("*IDN?").startswith("k740,"), "the next command works")
        inst.close()

        scope.send_signal(signal.SIGTERM)
        status = scope.wait(timeout=30)
        scope = None
        check(status == 0, f"SIGTERM ends scope --headless with status 0 ({status})")
        with open(f"{env['K740_HOME']}/SCOPE.INI") as f:
            kept = f.read()
        check("Range_A=5" in kept and "Range_B=4" in kept,
              "the ranges the script set are kept in SCOPE.INI")

    except Exception:
        errors_text = open(f"{tmp}/scope.log").read() if os.path.exists(f"{tmp}/scope.log") else ""
        print("scope's standard error:\n" + errors_text)
        raise
    finally:
        if scope is not None:
            scope.kill()
            scope.wait()
        service.terminate()
        service.wait()
    shutil.rmtree(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
