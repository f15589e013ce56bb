#!/usr/bin/python3
"""Writes the scipy references of the families with finite zeros and of the tolerance schemes,
which zeros_test.cpp and tolerance_test.cpp compare with. Run by hand from this folder after
changing a table below (needs python3-scipy; the tests do not):

    ./scipy_zeros_reference.py designs > scipy_zeros_reference.inc
    ./scipy_zeros_reference.py orders > scipy_order_reference.inc

designs: cheby2 and ellip of orders 1..10 (low- and high-pass) and 1..5 (band-pass and
band-stop), several attenuations and ripples, corners near 0, in the middle and near Fs/2. The
corners here are the -3 dB points of the digital cascade (against the prototype's DC point), so
scipy's edges are placed to put its -3 dB points there: the -3 dB frequency Wc of cheb2ap /
ellipap (against its DC gain) is found by root finding, and the prewarped corner W becomes the
edge W / Wc (low-pass), W Wc (high-pass), or for a band the centre sqrt(W1 W2) with the width
(W2 - W1) / Wc (band-pass) or (W2 - W1) Wc (band-stop), unwarped to Hz. Each response is divided
by its magnitude at the prototype's DC point (DC of a low-pass or band-stop, Fs/2 of a
high-pass, the centre of a band-pass): an even-order ellip of scipy's has DC at the bottom of its
ripple, the designs here put it at 0 dB. The responses are evaluated from scipy's poles, zeros
and gain (output='zpk'). A band whose scipy edge would lie above 0.499 Fs (a wide band of a prototype
whose -3 dB point is far inside its stopband edge, as an order-1 cheby2 of high attenuation)
is left out: there the unwarped edge itself has lost the digits the comparison needs. The
corners stay at 4e-3 Fs and above: below, the last-place rounding of a double biquad's a1, a2
near z = 1 alone moves a high-Q elliptic stage's response by about 1e-9.

orders: the minimum orders of buttord, cheb1ord, cheb2ord and ellipord (digital, fs given) on a
table of tolerance schemes of every band type: {type, pass edges, stop edges, RP, AS, Fs,
{butter, cheby1, cheby2, ellip}}. A band-pass's or band-stop's order is the prototype order.
"""

import sys

import numpy as np
import scipy
from scipy import optimize, signal

# (family, ripple dB, attenuation dB)
LOW_HIGH = [
    ("cheby2", 0.0, 20.0), ("cheby2", 0.0, 60.0), ("cheby2", 0.0, 100.0),
    ("ellip", 0.1, 40.0), ("ellip", 0.5, 60.0), ("ellip", 1.0, 80.0), ("ellip", 2.0, 30.0),
]
# (Fc, Fs): the middle, near 0 and near Fs/2.
CORNERS = [(3500.0, 48000.0), (200.0, 48000.0), (23500.0, 48000.0), (1000.0, 8000.0)]

BAND_FAMILIES = [("cheby2", 0.0, 40.0), ("cheby2", 0.0, 80.0), ("ellip", 0.5, 50.0),
                 ("ellip", 0.1, 70.0)]
BANDS = [
    (300.0, 3400.0, 8000.0),      # telephone speech band
    (990.0, 1010.0, 48000.0),     # narrow
    (20.0, 20000.0, 48000.0),     # wide
    (20.0, 40.0, 8000.0),         # near DC
    (20000.0, 21900.0, 44100.0),  # near Fs/2
]

# (type, pass edges, stop edges, RP, AS, Fs)
SCHEMES = [
    ("LowPass", (3400.0,), (4000.0,), 0.5, 60.0, 16000.0),
    ("LowPass", (1000.0,), (1500.0,), 1.0, 40.0, 48000.0),
    ("LowPass", (3000.0,), (6000.0,), 3.0, 20.0, 48000.0),
    ("LowPass", (100.0,), (120.0,), 0.1, 80.0, 48000.0),
    ("LowPass", (20000.0,), (22050.0,), 0.01, 90.0, 96000.0),
    ("LowPass", (2500.0,), (3000.0,), 0.2, 50.0, 8000.0),
    ("LowPass", (10.0,), (40.0,), 1.0, 30.0, 1000.0),
    ("LowPass", (400.0,), (450.0,), 0.5, 100.0, 1000.0),
    ("LowPass", (2700.0,), (3000.0,), 1.0, 120.0, 48000.0),
    ("HighPass", (4000.0,), (3400.0,), 0.5, 60.0, 16000.0),
    ("HighPass", (300.0,), (200.0,), 1.0, 40.0, 8000.0),
    ("HighPass", (20.0,), (10.0,), 0.1, 50.0, 48000.0),
    ("HighPass", (21000.0,), (20000.0,), 1.0, 60.0, 44100.0),
    ("HighPass", (1200.0,), (1000.0,), 2.0, 70.0, 8000.0),
    ("BandPass", (300.0, 3400.0), (200.0, 3600.0), 1.0, 40.0, 8000.0),
    ("BandPass", (990.0, 1010.0), (950.0, 1050.0), 0.5, 60.0, 48000.0),
    ("BandPass", (1000.0, 2000.0), (500.0, 3000.0), 0.1, 30.0, 16000.0),
    ("BandPass", (20000.0, 21000.0), (19000.0, 21900.0), 1.0, 50.0, 44100.0),
    ("BandPass", (45.0, 55.0), (30.0, 80.0), 3.0, 20.0, 1000.0),
    ("BandPass", (2000.0, 3000.0), (1900.0, 3100.0), 0.5, 80.0, 16000.0),
    ("BandStop", (40.0, 60.0), (48.0, 52.0), 1.0, 40.0, 1000.0),
    ("BandStop", (900.0, 1100.0), (980.0, 1020.0), 0.5, 60.0, 48000.0),
    ("BandStop", (100.0, 7000.0), (1000.0, 5000.0), 0.1, 30.0, 16000.0),
    ("BandStop", (1000.0, 3000.0), (1500.0, 2000.0), 2.0, 50.0, 8000.0),
    ("BandStop", (3000.0, 3800.0), (3300.0, 3500.0), 1.0, 70.0, 8000.0),
]


def prewarp(f, fs):
    return 2 * fs * np.tan(np.pi * f / fs)


def unwarp(w, fs):
    return fs / np.pi * np.arctan(w / (2 * fs))


def prototype(family, n, ripple, attenuation):
    if family == "cheby2":
        return signal.cheb2ap(n, attenuation)
    return signal.ellipap(n, ripple, attenuation)


def minus_3db(z, p, k):
    """The prototype's -3 dB frequency against its DC gain."""

    def power(w):
        s = 1j * w
        return abs(k * np.prod(s - z) / np.prod(s - p)) ** 2

    dc = power(0.0)
    lo, hi = 1e-6, 1e4
    return optimize.brentq(lambda w: power(w) / dc - 0.5, lo, hi, xtol=1e-300, rtol=8.9e-16,
                           maxiter=1000)


def scipy_design(family, n, ripple, attenuation, btype, f1, f2, fs):
    wc = minus_3db(*prototype(family, n, ripple, attenuation))
    if btype in ("lowpass", "highpass"):
        w = prewarp(f1, fs)
        edges = unwarp(w / wc if btype == "lowpass" else w * wc, fs)
    else:
        w1, w2 = prewarp(f1, fs), prewarp(f2, fs)
        centre = np.sqrt(w1 * w2)
        width = (w2 - w1) / wc if btype == "bandpass" else (w2 - w1) * wc
        e1 = (-width + np.sqrt(width * width + 4 * centre * centre)) / 2
        edges = [unwarp(e1, fs), unwarp(e1 + width, fs)]
        if edges[1] > 0.499 * fs:
            return None  # unwarped this close to Fs/2, scipy's edge has lost the digits
    if family == "cheby2":
        return signal.cheby2(n, attenuation, edges, btype=btype, fs=fs, output="zpk")
    return signal.ellip(n, ripple, attenuation, edges, btype=btype, fs=fs, output="zpk")


def response(zpk, f, fs):
    z, p, k = zpk
    e = np.exp(1j * 2 * np.pi * np.asarray(f, dtype=float) / fs)
    return np.array([k * np.prod(x - z) / np.prod(x - p) for x in e])


def frequencies(fs, marks):
    grid = list(np.geomspace(fs * 2e-4, fs * 0.4995, 14))
    return sorted(set(float(f) for f in grid + marks if 0 < f < fs / 2))


def number(x):
    return repr(float(x))


def design_line(kind, family, n, f1, f2, fs, ripple, attenuation, points):
    rows = ", ".join("{%s, %s, %s}" % (number(f), number(h.real), number(h.imag))
                     for f, h in points)
    name = "Chebycheff II" if family == "cheby2" else "Elliptic"
    return ("    {SchemeType::%s, \"%s\", %d, %s, %s, %s, %s, %s, {%s}},"
            % (kind, name, n, number(f1), number(f2), number(fs), number(ripple),
               number(attenuation), rows))


def design_cases():
    lines = []
    for family, ripple, attenuation in LOW_HIGH:
        for fc, fs in CORNERS:
            for btype, kind in (("lowpass", "LowPass"), ("highpass", "HighPass")):
                for n in range(1, 11):
                    zpk = scipy_design(family, n, ripple, attenuation, btype, fc, 0.0, fs)
                    reference = abs(response(zpk, [0.0 if btype == "lowpass" else fs / 2], fs)[0])
                    f = frequencies(fs, [fc, 0.9 * fc, 1.1 * fc])
                    h = response(zpk, f, fs) / reference
                    lines.append(design_line(kind, family, n, fc, 0.0, fs, ripple, attenuation,
                                             zip(f, h)))
    for family, ripple, attenuation in BAND_FAMILIES:
        for f1, f2, fs in BANDS:
            for btype, kind in (("bandpass", "BandPass"), ("bandstop", "BandStop")):
                for n in range(1, 6):
                    zpk = scipy_design(family, n, ripple, attenuation, btype, f1, f2, fs)
                    if zpk is None:
                        continue
                    centre = unwarp(np.sqrt(prewarp(f1, fs) * prewarp(f2, fs)), fs)
                    at = centre if btype == "bandpass" else 0.0
                    reference = abs(response(zpk, [at], fs)[0])
                    marks = [f1, f2, 0.9 * f1, 1.1 * f2] + ([centre] if btype == "bandpass" else [])
                    f = frequencies(fs, marks)
                    h = response(zpk, f, fs) / reference
                    lines.append(design_line(kind, family, n, f1, f2, fs, ripple, attenuation,
                                             zip(f, h)))
    return lines


def order_cases():
    lines = []
    for kind, wp, ws, rp, rs, fs in SCHEMES:
        wp = list(wp) if len(wp) == 2 else wp[0]
        ws = list(ws) if len(ws) == 2 else ws[0]
        orders = [signal.buttord(wp, ws, rp, rs, fs=fs)[0], signal.cheb1ord(wp, ws, rp, rs, fs=fs)[0],
                  signal.cheb2ord(wp, ws, rp, rs, fs=fs)[0], signal.ellipord(wp, ws, rp, rs, fs=fs)[0]]
        pair = lambda e: "{%s, %s}" % (number(e[0]), number(e[1])) if isinstance(e, list) \
            else "{%s, 0.0}" % number(e)
        lines.append("    {SchemeType::%s, %s, %s, %s, %s, %s, {%s}},"
                     % (kind, pair(wp), pair(ws), number(rp), number(rs), number(fs),
                        ", ".join(str(int(o)) for o in orders)))
    return lines


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "designs"
    out = sys.stdout
    out.write("// Generated by tests/core/scipy_zeros_reference.py %s with scipy %s; do not edit.\n"
              % (what, scipy.__version__))
    if what == "designs":
        out.write("// {type, family, order, F1 (Fc), F2, Fs, ripple, attenuation, "
                  "{{f, Re H, Im H}, ...}}\n")
        lines = design_cases()
    else:
        out.write("// {type, {pass edges}, {stop edges}, RP, AS, Fs, "
                  "{buttord, cheb1ord, cheb2ord, ellipord}}\n")
        lines = order_cases()
    for line in lines:
        out.write(line + "\n")


if __name__ == "__main__":
    main()
