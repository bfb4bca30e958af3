// Value formatting for the screen read-outs: volts, seconds, hertz, roll times.
