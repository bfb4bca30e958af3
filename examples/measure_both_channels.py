#!/usr/bin/env python3
"""Drives scope through its control port with PyVISA: sets both channels to 1 V/div, waits for a
record, fetches both channels and prints each one's peak-to-peak voltage and frequency.

Start scope with its control port first, e.g.  ./scripts/run-scope.sh --control-port 5025
Then:  python3 examples/measure_both_channels.py [--port 5025] [--scale 1] [--timebase 1e-3]
Needs PyVISA with its pure-Python backend and NumPy (Debian: python3-pyvisa python3-pyvisa-py
python3-numpy)."""
import argparse

import numpy as np
import pyvisa


def frequency(volts, seconds_per_sample):
    """From the rising crossings of the middle level, interpolated between samples; None when
    the record holds less than one period."""
    v = volts - (volts.max() + volts.min()) / 2
    rising = [i + v[i] / (v[i] - v[i + 1]) for i in range(len(v) - 1) if v[i] < 0 <= v[i + 1]]
    if len(rising) < 2:
        return None
    return (len(rising) - 1) / ((rising[-1] - rising[0]) * seconds_per_sample)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5025)
    parser.add_argument("--scale", type=float, default=1.0, help="volts per division")
    parser.add_argument("--timebase", type=float, default=1e-3, help="seconds per division")
    args = parser.parse_args()

    rm = pyvisa.ResourceManager("@py")
    scope = rm.open_resource(f"TCPIP::{args.host}::{args.port}::SOCKET",
                             read_termination="\n", write_termination="\n", timeout=10000)
    print(scope.query("*IDN?"))
    scope.write(f":CHAN1:SCAL {args.scale};:CHAN2:SCAL {args.scale};:TIM:SCAL {args.timebase}")
    # The record being taken when the settings changed is of the old ones: wait for the next.
    for _ in range(2):
        if scope.query(":ACQ:WAIT? 5") != "1":
            raise SystemExit("no record within 5 s (is the trigger in normal or single mode?)")

    for channel in (1, 2):
        scope.write(f":WAV:SOUR CHAN{channel};:WAV:FORM BYTE")
        points, xinc, xorig, yinc, yorig, yref = (float(x) for x in
                                                 scope.query(":WAV:PRE?").split(","))
        levels = scope.query_binary_values(":WAV:DATA?", datatype="B", container=np.array)
        volts = (levels - yref) * yinc + yorig
        f = frequency(volts, xinc)
        shown = f"{f:.1f} Hz" if f else "less than one period in the record"
        print(f"CHAN{channel}: {int(points)} points, Vpp {volts.max() - volts.min():.3f} V, "
              f"frequency {shown}")
    error = scope.query(":SYST:ERR?")
    if not error.startswith("0,"):
        print("scope reported:", error)
    scope.close()


if __name__ == "__main__":
    main()
