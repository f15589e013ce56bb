#!/usr/bin/python3
"""Writes scipy_band_reference.inc: scipy's band-pass, band-stop and notch designs evaluated on
the unit circle, the reference bands_test.cpp compares the band designs with. Run by hand from
this folder after changing the table below (needs python3-scipy; the tests do not):

    ./scipy_band_reference.py > scipy_band_reference.inc

What is compared, and why it is the same filter:

- Butterworth: butter(N, [F1, F2], fs=Fs). Its prototype is 3 dB down at 1 rad/s, so the corners
  go in as they are.
- Chebyshev type I and Bessel: the edges are placed so that scipy's digital -3 dB points are F1
  and F2. The prototype's own -3 dB frequency Wc (against its DC gain) is found by root finding
  on cheb1ap / besselap(norm='mag'); then, with the corners prewarped to W1, W2, scipy gets the
  centre sqrt(W1 W2) and the width (W2 - W1) / Wc (band-pass) or (W2 - W1) Wc (band-stop), and
  the edges that give them, unwarped to Hz.
- Gain: scipy's even-order Chebyshev has DC at the bottom of its ripple; the designs here put
  the prototype's DC point at 0 dB. So every response is divided by its magnitude at that
  point: the centre of a band-pass (where the prototype's DC lands), DC of a band-stop.
- Notch: iirnotch(F0, Q, fs=Fs) as it is.

Each band response is evaluated from scipy's poles, zeros and gain (output='zpk'), which keeps
the digits a product of polynomials would lose near the unit circle; the notch from the roots of
iirnotch's b and a. Near DC the last-place rounding of any double biquad's a1, a2 alone moves
the response by about 1e-16 / (w0 bw) relative (w0, bw in radians per sample): at F0 = 1e-4 Fs
and Q = 2 that is 1e-9, as far from the exact notch as scipy's own b and a are. The cases stay
at 1e-3 Fs and above, where 1e-9 tells a wrong design from rounding.
"""

import sys

import numpy as np
import scipy
from scipy import optimize, signal

FAMILIES = [("Bessel", None), ("Butterworth", None), ("Chebycheff", 1.0)]

# (F1, F2, Fs): narrow and wide bands, corners near 0 and near Fs/2, several sample rates.
BANDS = [
    (300.0, 3400.0, 8000.0),      # telephone speech band
    (990.0, 1010.0, 48000.0),     # narrow
    (20.0, 20000.0, 48000.0),     # wide, both corners far out
    (45.0, 55.0, 1000.0),         # mains band
    (0.5, 4.0, 250.0),            # near DC
    (20000.0, 21900.0, 44100.0),  # near Fs/2
]

# Further Chebyshev ripples on one band.
RIPPLES = [(0.01, (300.0, 3400.0, 8000.0)), (2.5, (990.0, 1010.0, 48000.0))]

# (F0, Q, Fs)
NOTCHES = [
    (50.0, 30.0, 1000.0),
    (60.0, 35.0, 48000.0),
    (1000.0, 0.5, 8000.0),
    (10000.0, 100.0, 44100.0),
    (21000.0, 50.0, 48000.0),
    (10.0, 2.0, 8000.0),
]


def prewarp(f, fs):
    return 2 * fs * np.tan(np.pi * f / fs)


def unwarp(w, fs):
    return fs / np.pi * np.arctan(w / (2 * fs))


def minus_3db(z, p, k, lo):
    """The prototype's -3 dB frequency against its DC gain, beyond lo rad/s."""

    def power(w):
        s = 1j * w
        return abs(k * np.prod(s - z) / np.prod(s - p)) ** 2

    dc = power(0.0)
    return optimize.brentq(lambda w: power(w) / dc - 0.5, lo, 1e4, xtol=1e-300, rtol=8.9e-16,
                           maxiter=1000)


def scipy_band(family, ripple, order, f1, f2, fs, btype):
    if family == "Butterworth":
        return signal.butter(order, [f1, f2], btype=btype, fs=fs, output="zpk")
    if family == "Bessel":
        z, p, k = signal.besselap(order, norm="mag")
        wc = minus_3db(z, p, k, 0.1)
    else:
        z, p, k = signal.cheb1ap(order, ripple)
        wc = minus_3db(z, p, k, 1.0 + 1e-9)  # beyond the ripple band
    w1, w2 = prewarp(f1, fs), prewarp(f2, fs)
    centre = np.sqrt(w1 * w2)
    width = (w2 - w1) / wc if btype == "bandpass" else (w2 - w1) * wc
    e1 = (-width + np.sqrt(width * width + 4 * centre * centre)) / 2
    e2 = e1 + width
    edges = [unwarp(e1, fs), unwarp(e2, fs)]
    if family == "Bessel":
        return signal.bessel(order, edges, btype=btype, norm="mag", fs=fs, output="zpk")
    return signal.cheby1(order, ripple, edges, btype=btype, fs=fs, output="zpk")


def response(zpk, f, fs):
    z, p, k = zpk
    e = np.exp(1j * 2 * np.pi * np.asarray(f, dtype=float) / fs)
    return np.array([k * np.prod(x - z) / np.prod(x - p) for x in e])


def frequencies(fs, marks):
    grid = list(np.geomspace(fs * 2e-4, fs * 0.4995, 14))
    return sorted(set(float(f) for f in grid + marks if 0 < f < fs / 2))


def number(x):
    return repr(float(x))


def case_line(kind, family, order, f1, f2, f0, q, fs, ripple, points):
    rows = ", ".join("{%s, %s, %s}" % (number(f), number(h.real), number(h.imag))
                     for f, h in points)
    return ("    {BandType::%s, \"%s\", %d, %s, %s, %s, %s, %s, %s, {%s}},"
            % (kind, family, order, number(f1), number(f2), number(f0), number(q), number(fs),
               number(ripple), rows))


def band_cases():
    designs = []
    for family, ripple in FAMILIES:
        for f1, f2, fs in BANDS:
            designs.append((family, ripple, f1, f2, fs))
    for ripple, (f1, f2, fs) in RIPPLES:
        designs.append(("Chebycheff", ripple, f1, f2, fs))
    lines = []
    for family, ripple, f1, f2, fs in designs:
        for btype, kind in (("bandpass", "BandPass"), ("bandstop", "BandStop")):
            for order in range(1, 6):
                zpk = scipy_band(family, ripple, order, f1, f2, fs, btype)
                centre = unwarp(np.sqrt(prewarp(f1, fs) * prewarp(f2, fs)), fs)
                reference = abs(response(zpk, [centre if btype == "bandpass" else 0.0], fs)[0])
                marks = [f1, f2, 0.9 * f1, 1.1 * f2]
                if btype == "bandpass":
                    marks.append(centre)
                fs_list = frequencies(fs, marks)
                h = response(zpk, fs_list, fs) / reference
                lines.append(case_line(kind, family, order, f1, f2, 0.0, 0.0, fs,
                                       ripple or 0.0, zip(fs_list, h)))
    return lines


def notch_cases():
    lines = []
    for f0, q, fs in NOTCHES:
        b, a = signal.iirnotch(f0, q, fs=fs)
        zpk = signal.tf2zpk(b, a)
        width = f0 / q
        marks = [f0 - width / 2, f0 + width / 2, 0.9 * f0, 1.1 * f0]
        fs_list = frequencies(fs, marks)
        lines.append(case_line("Notch", "", 1, 0.0, 0.0, f0, q, fs, 0.0,
                               zip(fs_list, response(zpk, fs_list, fs))))
    return lines


def main():
    out = sys.stdout
    out.write("// Generated by tests/core/scipy_band_reference.py with scipy %s; do not edit.\n"
              % scipy.__version__)
    out.write("// {type, family, prototype order, F1, F2, F0, Q, Fs, ripple, "
              "{{f, Re H, Im H}, ...}}\n")
    for line in band_cases() + notch_cases():
        out.write(line + "\n")


if __name__ == "__main__":
    main()
